/*
 * Writes lap figures as one compact JSON object and reads them back under strict checks. Text is
 * bounded and decoded first, then takes the same path as a value that came already decoded, where
 * the members are checked. The first broken rule ends the reading with nothing, and with a reason
 * if the caller gave a place for it.
 */
#include "lap_summary_json.h"

#include "general/json_error.h"
#include "general/json_reader.h"

namespace {

const QString kLaps = QStringLiteral("laps");
const QString kBestMs = QStringLiteral("best_ms");
const QString kBestLap = QStringLiteral("best_lap");
const QString kTimesMs = QStringLiteral("times_ms");

// A whole number within [low, high].
std::optional<qint64> number(const JsonValue &value, qint64 low, qint64 high)
{
    // The type is tested first, so that only a whole number is compared with the bounds; both
    // bounds are allowed values.
    if (!value.isInteger() || value.toInteger() < low || value.toInteger() > high)
        return std::nullopt;
    return value.toInteger();
}

} // namespace

QByteArray LapSummaryJson::write(const LapSummary &summary)
{
    // The members are numbers only, so nothing needs escaping. Without a best time "best_ms" is 0,
    // and "best_lap" must then be 0 as well, or fromValue() refuses the text.
    QByteArray out = "{\"laps\":" + QByteArray::number(summary.laps) +
                     ",\"best_ms\":" + QByteArray::number(summary.hasBest() ? summary.bestMs : 0) +
                     ",\"best_lap\":" + QByteArray::number(summary.bestLap) + ",\"times_ms\":[";
    for (qsizetype i = 0; i < summary.timesMs.size(); ++i) {
        if (i > 0)
            out += ',';
        out += QByteArray::number(summary.timesMs[i]);
    }
    return out + "]}";
}

std::optional<LapSummary> LapSummaryJson::read(QByteArrayView text, QString *problem)
{
    // Tested before decoding, so overlong text never reaches the parser. Exactly kMaxBytes is
    // still accepted.
    if (text.size() > kMaxBytes) {
        if (problem)
            *problem = QStringLiteral("the lap figures are longer than %1 bytes").arg(kMaxBytes);
        return std::nullopt;
    }
    // The parser reports bad text by throwing; here that becomes the same empty result and reason
    // as every other refusal.
    try {
        return fromValue(JsonReader::parseUtf8(text.toByteArray()), problem);
    } catch (const JsonError &error) {
        if (problem)
            *problem = QStringLiteral("the lap figures are not JSON: %1").arg(error.message());
        return std::nullopt;
    }
}

std::optional<LapSummary> LapSummaryJson::fromValue(const JsonValue &value, QString *problem)
{
    const auto fail = [problem](const QString &why) -> std::optional<LapSummary> {
        if (problem)
            *problem = QStringLiteral("the lap figures are not the expected object: %1").arg(why);
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(QStringLiteral("not an object"));
    const JsonObject object = value.toObject();
    for (const auto &[key, member] : object) {
        if (key != kLaps && key != kBestMs && key != kBestLap && key != kTimesMs)
            return fail(QStringLiteral("unknown member \"%1\"").arg(key));
    }
    // Unknown names are already ruled out, so four members mean the four expected ones, given that
    // an object holds each name once.
    if (object.size() != 4)
        return fail(QStringLiteral("a member is missing"));

    LapSummary summary;
    // Read before the other members because it bounds them: neither the best lap's number nor the
    // count of times may exceed it.
    const auto laps = number(object.value(kLaps), 1, LapSummary::kMaxLaps);
    if (!laps)
        return fail(QStringLiteral("\"laps\" is not a whole number from 1 to %1")
                        .arg(LapSummary::kMaxLaps));
    summary.laps = int(*laps);
    const auto bestLap = number(object.value(kBestLap), 0, summary.laps);
    const auto bestMs = number(object.value(kBestMs), 0, LapSummary::kMaxLapMs);
    // The two are 0 together or not at all. With 12 laps, best lap 7 at 0 ms is refused, and so is
    // best lap 13; 0 and 0 means no best lap.
    if (!bestLap || !bestMs || (*bestLap == 0) != (*bestMs == 0))
        return fail(QStringLiteral("the best lap is not a lap of the log with a time"));
    summary.bestLap = int(*bestLap);
    summary.bestMs = *bestMs;

    const JsonValue times = object.value(kTimesMs);
    if (!times.isArray())
        return fail(QStringLiteral("\"times_ms\" is not a list"));
    const JsonArray list = times.toArray();
    // Fewer times than laps are accepted, since laps such as the out lap have no time. The test
    // also bounds the reserve below.
    if (list.size() > summary.laps)
        return fail(QStringLiteral("more lap times than laps"));
    summary.timesMs.reserve(list.size());
    for (const JsonValue &time : list) {
        const auto ms = number(time, 1, LapSummary::kMaxLapMs);
        if (!ms)
            return fail(QStringLiteral("a lap time is not a whole number of milliseconds from 1 "
                                       "to a day"));
        summary.timesMs.append(*ms);
    }
    return summary;
}
