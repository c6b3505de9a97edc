// One MoTeC log: a file of the game's MoTeC folder, or a log that another driver sent for
// one of the user's published setups (then `name` is "{uploader}~{time}" and `id` the name
// under which the service keeps the file).
#pragma once

#include "icon_view.h"
#include "lap_summary.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Motec_log {
public:
    // A log file of the MoTeC folder: name, car, track and id come from the file name
    // ("<track>-<car>-<n>-<YYYY.MM.DD>-<HH.MM.SS>.ld"); the file is never opened.
    static std::shared_ptr<Motec_log> fromPath(const QString &path);

    QString name;
    std::optional<QString> setupId; // the setup it was uploaded with, once the service says so
    QString car;
    QString track;
    QString id;
    std::optional<QString> path;
    IconView carWidget;
    IconView trackWidget;
    // The lap figures that came with a log another driver sent; none when it came without.
    // The logs of the MoTeC folder leave it empty: their figures are read from their files.
    std::optional<LapSummary> laps;

    // The date and time in the file name (local time); invalid when the name holds none.
    QDateTime getDT() const;
    // The log's age: "3 hours ago", "1 day ago", "0 minute ago"; "age unknown" without a date.
    QString getHumanName() const;
    QString getHumanName(const QDateTime &now) const;
    QString getHumanTrack() const;
    QString getHumanCar() const;

private:
    mutable std::optional<QDateTime> dateTime; // read from the name on the first getDT()
};

using MotecLogPtr = std::shared_ptr<Motec_log>;
using MotecLogList = QList<MotecLogPtr>;
