#include "whole_file.h"

#include <QSaveFile>

QString writeWholeFile(const QString &path, const QByteArray &bytes,
                       QFileDevice::Permissions permissions)
{
    QSaveFile out(path);
    // Unbuffered, so that a short write (a full disk) shows in the count written; a
    // buffered QSaveFile can commit a truncated file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return out.errorString();
    if (permissions && !out.setPermissions(permissions))
        return out.errorString();
    if (out.write(bytes) != bytes.size())
        return out.errorString().isEmpty() ? QStringLiteral("the write stopped short")
                                           : out.errorString();
    if (!out.commit())
        return out.errorString();
    return {};
}
