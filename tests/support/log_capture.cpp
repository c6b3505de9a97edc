#include "log_capture.h"

#include "general/debug_log.h"

LogCapture::LogCapture() : id_(DebugLog::addSink([this](const QString &l) { lines_.append(l); })) {}

LogCapture::~LogCapture()
{
    DebugLog::removeSink(id_);
}

QStringList LogCapture::startingWith(const QString &prefix) const
{
    QStringList out;
    for (const auto &l : lines_)
        if (l.startsWith(prefix))
            out.append(l);
    return out;
}
