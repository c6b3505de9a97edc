// The debug log: plain sentences, one per event, to standard error and to a log file.
#pragma once

#include <QString>
#include <functional>

namespace DebugLog {

using Sink = std::function<void(const QString &line)>;

// Writes one line to every destination.
void write(const QString &line);

// Starts writing to a log file as well (the previous run's file is kept as "<path>.1").
// An empty path stops file logging.
void setFile(const QString &path);

// Extra receivers of every line; tests capture the log this way.
int addSink(Sink sink);
void removeSink(int id);

// Standard error is on by default; tests that capture lines may turn it off.
void setStderrEnabled(bool enabled);

} // namespace DebugLog

inline void dlog(const QString &line)
{
    DebugLog::write(line);
}
