// The small JSON form of a log's lap figures that travels with an uploaded log:
//   {"laps":12,"best_ms":107312,"best_lap":7,"times_ms":[109870,108020,...]}
// "best_ms" and "best_lap" are both 0 when the log names no best lap. The header's texts
// (driver, venue, vehicle, date) stay on the uploader's machine.
#pragma once

#include "domain/lap_summary.h"
#include "general/json_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

class LapSummaryJson {
public:
    // The form of a summary with LapSummary's bounds is far smaller; longer text is refused.
    static constexpr qsizetype kMaxBytes = 32 * 1024;

    static QByteArray write(const LapSummary &summary);

    // Reads the form strictly: one object with exactly the four members, whole numbers
    // within LapSummary's bounds, at most `laps` times, a best lap within the laps. Nothing,
    // and the reason in `problem`, for anything else.
    static std::optional<LapSummary> read(QByteArrayView text, QString *problem);
    // The same for a value already decoded, such as a member of a reply.
    static std::optional<LapSummary> fromValue(const JsonValue &value, QString *problem);
};
