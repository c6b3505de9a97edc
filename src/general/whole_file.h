// Writes a file whole or not at all: on any failure the earlier file stays as it was.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Empty on success, else why the file was left unchanged. `permissions`, when given, are
// set before any byte is written.
QString writeWholeFile(const QString &path, const QByteArray &bytes,
                       QFileDevice::Permissions permissions = {});
