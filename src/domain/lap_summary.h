// The lap figures of one MoTeC log (the .ld file and the .ldx beside it): how many laps the
// log holds, the times of its timed laps, its best lap, and what the log's header says of
// the session.
//
// Laps are counted in the log's order from 1: lap 1 is the out lap, from the start of the
// log to the first crossing of the line; every lap between two crossings is a timed lap;
// the part after the last crossing (the in lap) is a lap but not a timed one.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct LapSummary {
    // Bounds of what a summary holds; a log beyond them gives no figures.
    static constexpr int kMaxLaps = 2000;
    static constexpr qint64 kMaxLapMs = 24LL * 60 * 60 * 1000;

    int laps = 0;          // every lap of the log, out lap and in lap included
    QList<qint64> timesMs; // the timed laps' times in milliseconds, in order (lap 2 first)
    qint64 bestMs = 0;     // the best lap's time; 0 when the log names no best lap
    int bestLap = 0;       // the best lap's number; 0 when none
    QString venue;
    QString vehicle;
    QString driver;
    QDateTime date; // of the session, from the header; invalid when the header holds none

    int timedLaps() const { return int(timesMs.size()); }
    bool hasBest() const { return bestLap > 0; }

    // "12 laps · best 1:47.312 (lap 7)", or "1 lap" when the log names no best lap.
    QString figuresText() const;
    // The same for a log that may have no figures: then "no lap data".
    static QString figuresText(const std::optional<LapSummary> &summary);
    // "1:47.312"; "0:59.004" under a minute; "1:02:03.450" from an hour on.
    static QString lapTimeText(qint64 ms);

    bool operator==(const LapSummary &other) const = default;
};
