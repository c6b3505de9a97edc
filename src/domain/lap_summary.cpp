#include "lap_summary.h"

QString LapSummary::figuresText() const
{
    QString text = laps == 1 ? QStringLiteral("1 lap") : QStringLiteral("%1 laps").arg(laps);
    if (hasBest())
        text += QStringLiteral(" · best %1 (lap %2)").arg(lapTimeText(bestMs)).arg(bestLap);
    return text;
}

QString LapSummary::figuresText(const std::optional<LapSummary> &summary)
{
    return summary ? summary->figuresText() : QStringLiteral("no lap data");
}

QString LapSummary::lapTimeText(qint64 ms)
{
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
