/*
 * Reads a whole file into memory once it has proved to be a regular file within the size limit:
 * with POSIX calls on Unix, with Qt's file classes elsewhere. Both versions check kind and size
 * before the first byte is read, then loop up to the size seen at opening. The outcome is told
 * through `problem`, and a read error leaves `bytes` empty.
 */
#include "regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

qint64 FileStamp::latestMs() const
{
    // Whole milliseconds, rounded down: 1,999,999 ns gives 1.
    return std::max(modifiedNs, changedNs) / 1000000;
}

#ifdef Q_OS_UNIX

namespace {

FileStamp stampOf(const struct stat &st)
{
    return FileStamp{.size = qint64(st.st_size),
                     .modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     .changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
                     .inode = quint64(st.st_ino),
                     .device = quint64(st.st_dev)};
}

} // namespace

RegularFile RegularFile::read(const QString &path, qint64 maxBytes, qsizetype padding)
{
    RegularFile out;
    // O_NONBLOCK: opening a pipe returns at once instead of waiting for a writer; for a
    // regular file it changes nothing. O_NOFOLLOW: a link is refused, not followed.
    // O_NOCTTY: a terminal device never becomes the process's terminal.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // O_NOFOLLOW makes open() fail with ELOOP when the path ends in a link, so this counts as
        // the wrong kind of file, not as a failure.
        if (errno == ELOOP) {
            out.problem = Problem::NotRegular;
        } else {
            out.problem = Problem::Failed;
            out.error = qt_error_string(errno);
        }
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out.problem = Problem::Failed;
        out.error = qt_error_string(errno);
        ::close(fd);
        return out;
    }
    // Taken from the open descriptor, so stamp, checks and bytes concern the same file even if the
    // path is replaced meanwhile.
    out.stamp = stampOf(st);
    if (!S_ISREG(st.st_mode)) {
        out.problem = Problem::NotRegular;
        ::close(fd);
        return out;
    }
    if (st.st_size > maxBytes) {
        out.problem = Problem::TooLarge;
        ::close(fd);
        return out;
    }
    const auto size = qsizetype(st.st_size);
    out.bytes = QByteArray(size + padding, '\0');
    qsizetype got = 0;
    // One read may give less than asked for, so each goes on at `got`. Bytes appended since
    // fstat() are left out.
    while (got < size) {
        const ssize_t n = ::read(fd, out.bytes.data() + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.problem = Problem::Failed;
            out.error = qt_error_string(errno);
            out.bytes.clear();
            ::close(fd);
            return out;
        }
        // The file ended before `size`: it shrank, and what was read is kept without a problem.
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    // Shrinking keeps the capacity, so the padding stays behind the bytes.
    out.bytes.resize(got);
    return out;
}

#else

RegularFile RegularFile::read(const QString &path, qint64 maxBytes, qsizetype padding)
{
    RegularFile out;
    const QFileInfo info(path);
    // isFile() follows links, hence the separate tests for them. exists() follows them too, so a
    // link without a target ends as Failed.
    if (info.isSymbolicLink() || info.isJunction() || !info.isFile()) {
        out.problem = info.exists() ? Problem::NotRegular : Problem::Failed;
        if (out.problem == Problem::Failed)
            out.error = QStringLiteral("No such file or directory");
        return out;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        out.problem = Problem::Failed;
        out.error = file.errorString();
        return out;
    }
    const qint64 size = file.size();
    // The times are milliseconds scaled to nanoseconds; inode and device stay 0, unknown.
    out.stamp = FileStamp{.size = size,
                          .modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000,
                          .changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000};
    if (size > maxBytes) {
        out.problem = Problem::TooLarge;
        return out;
    }
    // A size of 10 with padding 4 allocates 14 zero bytes.
    out.bytes = QByteArray(qsizetype(size) + padding, '\0');
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(out.bytes.data() + got, size - got);
        if (n < 0) {
            out.problem = Problem::Failed;
            out.error = file.errorString();
            out.bytes.clear();
            return out;
        }
        if (n == 0)
            break;
        got += n;
    }
    out.bytes.resize(qsizetype(got));
    return out;
}

#endif
