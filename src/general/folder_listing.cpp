/*
 * Reads a folder's direct entries with the kind, size and times of each. On Unix it goes through a
 * directory handle and fstatat(), elsewhere through QDirIterator. Both branches return early with
 * `error` set when the folder cannot be read, and otherwise set `ok` before the first entry, so an
 * empty folder gives `ok` with an empty list.
 */
#include "folder_listing.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QDirIterator>
#include <QFileInfo>
#endif

#ifdef Q_OS_UNIX

FolderListing FolderListing::read(const QString &folder)
{
    FolderListing out;
    // O_DIRECTORY makes the open fail on anything but a folder; O_CLOEXEC keeps the handle out of
    // programs this one starts.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success the DIR owns fd and closedir() closes both; only when fdopendir() fails must fd
    // be closed by hand.
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        // errno is turned into text before close(), which may change it.
        out.error = qt_error_string(errno);
        if (fd >= 0)
            ::close(fd);
        return out;
    }
    out.ok = true;
    while (const dirent *entry = ::readdir(dir)) {
        const char *raw = entry->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0)
            continue;
        const size_t length = std::strlen(raw);
        // Qt's own listing leaves such names out without a word; they are counted here so
        // that the caller can say so.
        if (!simdjson::validate_utf8(raw, length)) {
            ++out.namesNotUtf8;
            continue;
        }
        struct stat st {};
        // The entry itself: a link is not followed. An entry gone since the listing is left
        // out.
        if (::fstatat(::dirfd(dir), raw, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        Kind kind = Kind::Other;
        if (S_ISDIR(st.st_mode))
            kind = Kind::Folder;
        else if (S_ISREG(st.st_mode))
            kind = Kind::File;
        else if (S_ISLNK(st.st_mode))
            kind = Kind::Link;
        // Times are nanoseconds since 1970: 5 s and 20 ns become 5000000020.
        out.entries.append(
            {QString::fromUtf8(raw, qsizetype(length)), kind,
             FileStamp{.size = qint64(st.st_size),
                       .modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                       .changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
                       .inode = quint64(st.st_ino),
                       .device = quint64(st.st_dev)}});
    }
    ::closedir(dir);
    return out;
}

#else

FolderListing FolderListing::read(const QString &folder)
{
    FolderListing out;
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable()) {
        out.error = info.exists() ? QStringLiteral("Permission denied")
                                  : QStringLiteral("No such file or directory");
        return out;
    }
    out.ok = true;
    // Without Hidden and System the iterator would leave such entries out.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        Kind kind = Kind::Other;
        // Links are tested first, because isDir() and isFile() answer for what a link leads to.
        if (entry.isSymbolicLink() || entry.isJunction())
            kind = Kind::Link;
        else if (entry.isDir())
            kind = Kind::Folder;
        else if (entry.isFile())
            kind = Kind::File;
        // Qt gives milliseconds here, so the last six digits of both times are zero; inode and
        // device keep their defaults.
        out.entries.append(
            {entry.fileName(), kind,
             FileStamp{.size = entry.size(),
                       .modifiedNs = entry.lastModified().toMSecsSinceEpoch() * 1000000,
                       .changedNs = entry.metadataChangeTime().toMSecsSinceEpoch() * 1000000}});
    }
    return out;
}

#endif
