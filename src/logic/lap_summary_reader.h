// Reads the lap figures of a MoTeC log from its two files: the .ld (its header only) and
// the .ldx beside it. Touches no shared state and writes no log line, so it runs on any
// thread; the caller logs `problem`.
#pragma once

#include "domain/lap_summary.h"

#include <QString>
#include <optional>

struct LapRead {
    std::optional<LapSummary> summary;
    QString problem; // why there is no summary
};

class LapSummaryReader {
public:
    // The .ldx that belongs to a log file: the same path with "x" appended.
    static QString ldxPathOf(const QString &ldPath);

    // The figures of the log at `ldPath`. No summary when either file is missing or
    // unreadable, the .ldx is beyond its bounds or names no laps, or the .ld's header is
    // short or broken.
    static LapRead read(const QString &ldPath);

    // The debug log's line for a log without figures: "no lap data for {file}: {problem}".
    static QString problemLine(const QString &ldPath, const QString &problem);
};
