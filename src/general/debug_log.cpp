/*
 * Sends a line to standard error, to a log file and to the registered sinks. Targets objects form
 * a stack through previous_: the newest is in g_targets, and its end puts the one before it back,
 * so they must go in the reverse order of their creation. The sinks sit beside that stack and get
 * their lines whichever targets are in use.
 */
#include "debug_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cstdio>

namespace {

DebugLog::Targets *g_targets = nullptr;

// The receivers a LogCapture adds and removes again; nothing else is kept here.
struct Sinks {
    QMap<int, DebugLog::Sink> byId;
    int nextId = 1;
};

Sinks &sinks()
{
    static Sinks s;
    return s;
}

std::unique_ptr<QFile> openLogFile(const QString &path, bool rotate)
{
    if (path.isEmpty())
        return nullptr;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (rotate && QFile::exists(path)) {
        // Removed first because QFile::rename() does not overwrite an existing file.
        QFile::remove(path + QStringLiteral(".1"));
        QFile::rename(path, path + QStringLiteral(".1"));
    }
    auto file = std::make_unique<QFile>(path);
    const QIODevice::OpenMode mode = rotate ? QIODevice::Truncate : QIODevice::Append;
    if (!file->open(QIODevice::WriteOnly | mode | QIODevice::Text))
        return nullptr;
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

} // namespace

namespace DebugLog {

// A file that cannot be opened leaves file_ null, and write() then skips it.
Targets::Targets(const QString &file, bool toStderr, bool rotate)
    : file_(openLogFile(file, rotate)), toStderr_(toStderr), previous_(g_targets)
{
    g_targets = this;
}

Targets::~Targets()
{
    g_targets = previous_;
}

void write(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    if (!g_targets || g_targets->toStderr_) {
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fputc('\n', stderr);
    }
    if (g_targets && g_targets->file_) {
        g_targets->file_->write(bytes);
        g_targets->file_->write("\n");
        // Flushed after each line, so that a crash of the program does not lose lines still in the
        // buffer.
        g_targets->file_->flush();
    }
    // Copy first: a sink may remove itself while it runs.
    const auto receivers = sinks().byId;
    for (const auto &sink : receivers)
        sink(line);
}

int addSink(Sink sink)
{
    auto &s = sinks();
    const int id = s.nextId++;
    s.byId[id] = std::move(sink);
    return id;
}

void removeSink(int id)
{
    sinks().byId.remove(id);
}

} // namespace DebugLog
