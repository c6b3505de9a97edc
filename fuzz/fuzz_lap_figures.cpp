// The JSON form of a log's lap figures, as a reply may carry it. Reading it never crashes;
// what it accepts it writes again in a form that reads back the same.
#include "logic/lap_summary_json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    QString problem;
    const auto summary = LapSummaryJson::read(text, &problem);
    if (!summary) {
        if (problem.isEmpty())
            std::abort();
        return 0;
    }
    const QByteArray again = LapSummaryJson::write(*summary);
    const auto back = LapSummaryJson::read(again, &problem);
    if (again.size() > LapSummaryJson::kMaxBytes || !back || *back != *summary)
        std::abort();
    return 0;
}
