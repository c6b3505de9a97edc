// The .ldx beside a MoTeC log, as the game (or anyone) may leave it. Reading it never
// crashes or runs long; figures it gives stay within their bounds and travel through
// their JSON form unchanged.
#include "logic/lap_summary_json.h"
#include "logic/ldx_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView xml(reinterpret_cast<const char *>(data), qsizetype(size));
    QString problem;
    const auto summary = LdxReader::read(xml, &problem);
    if (!summary) {
        if (problem.isEmpty())
            std::abort();
        return 0;
    }
    if (summary->laps < 1 || summary->laps > LapSummary::kMaxLaps ||
        summary->timedLaps() > summary->laps || summary->bestLap > summary->laps ||
        (summary->bestLap == 0) != (summary->bestMs == 0))
        std::abort();
    for (const qint64 lap : summary->timesMs) {
        if (lap < 1 || lap > LapSummary::kMaxLapMs)
            std::abort();
    }
    const auto back = LapSummaryJson::read(LapSummaryJson::write(*summary), &problem);
    if (!back || *back != *summary)
        std::abort();
    return 0;
}
