// The debug log: plain sentences, one per event, to standard error and to a log file.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QFile;

namespace DebugLog {

using Sink = std::function<void(const QString &line)>;

// Writes one line to every destination: the sinks, and standard error and the log file of
// the targets in use (standard error alone while there are none).
void write(const QString &line);

// Where one program state's lines go: standard error and, when a path is given, a log file
// (the previous run's file is kept as "<path>.1"; without `rotate`, when another running
// program may be writing the file, the lines are added to its end instead). Targets are in
// use from their creation until they go, when the ones in use before them are again.
class Targets {
public:
    explicit Targets(const QString &file = {}, bool toStderr = true, bool rotate = true);
    ~Targets();
    Targets(const Targets &) = delete;
    Targets &operator=(const Targets &) = delete;

private:
    friend void write(const QString &line);
    std::unique_ptr<QFile> file_;
    bool toStderr_;
    Targets *previous_;
};

// Extra receivers of every line, whatever targets are in use; tests capture the log this
// way.
int addSink(Sink sink);
void removeSink(int id);

} // namespace DebugLog

inline void dlog(const QString &line)
{
    DebugLog::write(line);
}
