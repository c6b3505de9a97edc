/*
 * Turns lap figures into translated text: the lap count, followed by the best lap's time and
 * number when there is one.
 */
#include "lap_summary.h"

#include <QCoreApplication>

QString LapSummary::figuresText() const
{
    QString count = laps == 1 ? QCoreApplication::translate("LapSummary", "1 lap")
                              : QCoreApplication::translate("LapSummary", "%1 laps").arg(laps);
    if (!hasBest())
        return count;
    // Both strings go in through one arg call, so a percent sign within the first could not be
    // taken for a place marker; bestLap then fills %3.
    return QCoreApplication::translate("LapSummary", "%1 · best %2 (lap %3)")
        .arg(count, lapTimeText(bestMs))
        .arg(bestLap);
}

QString LapSummary::figuresText(const std::optional<LapSummary> &summary)
{
    return summary ? summary->figuresText()
                   : QCoreApplication::translate("LapSummary", "no lap data");
}

QString LapSummary::lapTimeText(qint64 ms)
{
    // 3723450 ms splits into 1 hour, 2 minutes (62 % 60), 3 seconds (3723 % 60) and 450 ms.
    const qint64 hours = ms / 3'600'000;
    const qint64 minutes = ms / 60'000 % 60;
    const qint64 seconds = ms / 1000 % 60;
    const qint64 millis = ms % 1000;
    const QString rest = QStringLiteral("%1.%2")
                             .arg(seconds, 2, 10, QLatin1Char('0'))
                             .arg(millis, 3, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest);
    return QStringLiteral("%1:%2").arg(minutes).arg(rest);
}
