#include "debug_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cstdio>
#include <memory>

namespace {

// The log is process infrastructure rather than program state, so it lives here.
struct LogTargets {
    std::unique_ptr<QFile> file;
    QMap<int, DebugLog::Sink> sinks;
    int nextId = 1;
    bool toStderr = true;
};

LogTargets &targets()
{
    static LogTargets t;
    return t;
}

} // namespace

namespace DebugLog {

void write(const QString &line)
{
    auto &t = targets();
    const QByteArray bytes = line.toUtf8();
    if (t.toStderr) {
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fputc('\n', stderr);
    }
    if (t.file) {
        t.file->write(bytes);
        t.file->write("\n");
        t.file->flush();
    }
    // Copy first: a sink may remove itself while it runs.
    const auto sinks = t.sinks;
    for (const auto &sink : sinks)
        sink(line);
}

void setFile(const QString &path)
{
    auto &t = targets();
    t.file.reset();
    if (path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFile::exists(path)) {
        QFile::remove(path + ".1");
        QFile::rename(path, path + ".1");
    }
    auto file = std::make_unique<QFile>(path);
    if (file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        t.file = std::move(file);
    }
}

int addSink(Sink sink)
{
    auto &t = targets();
    const int id = t.nextId++;
    t.sinks.insert(id, std::move(sink));
    return id;
}

void removeSink(int id)
{
    targets().sinks.remove(id);
}

void setStderrEnabled(bool enabled)
{
    targets().toStderr = enabled;
}

} // namespace DebugLog
