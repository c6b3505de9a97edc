/*
 * Renames a file by a system call that itself refuses a taken name, so there is no separate check
 * that another program could slip in behind. Windows uses MoveFileExW; Linux tries renameat2 first
 * and falls back to a hard link, which other Unix systems use from the start. `error` is written
 * only when the outcome is Failed.
 */
#include "file_move.h"

#include <QDir>
#include <QFile>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace FileMove {

#if defined(Q_OS_WIN)

Outcome toFreeName(const QString &from, const QString &to, QString *error)
{
    const QString source = QDir::toNativeSeparators(from);
    const QString target = QDir::toNativeSeparators(to);
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(source.utf16()),
                    reinterpret_cast<const wchar_t *>(target.utf16()), MOVEFILE_WRITE_THROUGH))
        return Outcome::Moved;
    // Read at once, since a later system call may overwrite it.
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return Outcome::NameTaken;
    *error = qt_error_string(int(code));
    return Outcome::Failed;
}

#else

Outcome toFreeName(const QString &from, const QString &to, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#if defined(Q_OS_LINUX)
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return Outcome::Moved;
    if (errno == EEXIST)
        return Outcome::NameTaken;
    // A file system without the flag: a hard link is made only where the name is free.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        *error = qt_error_string(errno);
        return Outcome::Failed;
    }
#endif
    // link() gives the file a second name and fails with EEXIST if that name is taken; unlink()
    // then takes the old name away. In between, both names lead to the same whole file.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return Outcome::Moved;
    }
    if (errno == EEXIST)
        return Outcome::NameTaken;
    *error = qt_error_string(errno);
    return Outcome::Failed;
}

#endif

} // namespace FileMove
