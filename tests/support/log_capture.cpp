/*
 * Collects each line DebugLog hands to its sink and sorts the lines by prefix on request.
 */
#include "log_capture.h"

#include "general/debug_log.h"
#include "general/network_gateway.h"

// The sink keeps `this`, so the destructor must remove it. lines_ is declared before id_ and thus
// exists when the sink is added.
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

QStringList LogCapture::requestLog() const
{
    return startingWith(QString::fromLatin1(NetworkGateway::kLogPrefix));
}

QStringList LogCapture::withoutRequestLog() const
{
    QStringList out;
    for (const auto &l : lines_)
        if (!l.startsWith(QLatin1String(NetworkGateway::kLogPrefix)))
            out.append(l);
    return out;
}
