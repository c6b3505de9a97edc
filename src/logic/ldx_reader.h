// The lap figures of the .ldx file beside a MoTeC log: an XML document whose beacon
// markers (<MarkerGroup Name="Beacons"> holding <Marker ClassName="BCN" Time="..."/>, the
// time in microseconds from the start of the log) mark each crossing of the line, and
// whose <Details> may name the lap count and the fastest lap.
#pragma once

#include "domain/lap_summary.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

class LdxReader {
public:
    // Larger documents are not what the game writes; they are not read.
    static constexpr qsizetype kMaxBytes = 1024 * 1024;
    // An .ldx nests six levels; a document nested deeper is refused.
    static constexpr int kMaxDepth = 8;

    // The laps, the timed laps' times and the best lap of a document; the summary's other
    // fields stay empty. The lap times are the differences between the sorted beacon
    // times (a repeated time counts once). The lap count and the best lap that <Details>
    // names are taken where they fit the beacons; otherwise they come from the beacons.
    // Nothing, and the reason in `problem`, when the document is not an .ldx, is beyond
    // the bounds, has a beacon without a readable time, or names no lap at all.
    static std::optional<LapSummary> read(QByteArrayView xml, QString *problem);
};
