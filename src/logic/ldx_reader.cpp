/*
 * Turns the XML of an .ldx into lap times, a lap count and a best lap. One pass over the document
 * collects the beacon times and three entries of the details; afterwards the gaps between sorted
 * beacons become the lap times. The count and best lap from the details are used only where they
 * pass the checks against the beacons and bounds. A broken structure or an unreadable beacon
 * refuses the whole document, whereas an unreadable detail counts as absent.
 */
#include "ldx_reader.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace {

// Far beyond any real log, and well inside what a 64-bit millisecond count holds.
constexpr double kMaxTimeUs = 1e15;

// An empty member means the entry was missing or unreadable, and LdxReader::read() then falls back
// on the beacons. If an entry occurs twice, the later one counts, even when it is unreadable.
struct Details {
    std::optional<int> totalLaps;
    std::optional<qint64> fastestMs;
    std::optional<int> fastestLap;
};

std::optional<int> wholeNumber(QStringView text)
{
    bool ok = false;
    // "12.0", an empty text and a number too large for an int all give nothing. A negative number
    // passes, so the caller checks the range.
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// "1:47.312", "47.312", "1:02:03.450": hours and minutes are optional, the fraction too.
std::optional<qint64> lapTimeMs(QStringView text)
{
    const QList<QStringView> parts = text.trimmed().split(u':');
    if (parts.size() > 3)
        return std::nullopt;
    qint64 seconds = 0;
    // Takes every part but the last. For "1:02:03.450" the sum goes from 1 to 1 * 60 + 2 = 62, and
    // the seconds below make it 62 * 60 + 3 = 3723, so the result is 3723450 ms. Parts are not
    // held below 60: "90:00" is 5400 seconds.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        bool ok = false;
        const int n = parts[i].toInt(&ok);
        if (!ok || n < 0 || parts[i].size() > 3)
            return std::nullopt;
        seconds = seconds * 60 + n;
    }
    // Whole seconds and fraction are read apart, so the seconds stay an exact integer.
    const QStringView last = parts.last();
    const qsizetype dot = last.indexOf(u'.');
    const QStringView whole = dot < 0 ? last : last.first(dot);
    const QStringView fraction = dot < 0 ? QStringView() : last.sliced(dot + 1);
    const auto digitsOnly = [](QStringView s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
    };
    // Digits are needed on both sides of a dot: "47." and ".5" are refused, "47" is not.
    if (whole.isEmpty() || whole.size() > 3 || fraction.size() > 6 || !digitsOnly(whole) ||
        !digitsOnly(fraction) || (dot >= 0 && fraction.isEmpty()))
        return std::nullopt;
    seconds = seconds * 60 + whole.toInt();
    // "5" gives 500 and "312" gives 312. Digits beyond the third are rounded, so "9996" gives
    // 1000, which the sum below carries into the next second.
    const qint64 millis =
        fraction.isEmpty() ? 0 : qRound64(QStringLiteral("0.%1").arg(fraction).toDouble() * 1000);
    return seconds * 1000 + millis;
}

void readDetail(const QXmlStreamAttributes &attributes, Details &details)
{
    const QStringView id = attributes.value(QLatin1String("Id"));
    const QStringView value = attributes.value(QLatin1String("Value"));
    if (id == QLatin1String("Total Laps"))
        details.totalLaps = wholeNumber(value);
    else if (id == QLatin1String("Fastest Time"))
        details.fastestMs = lapTimeMs(value);
    else if (id == QLatin1String("Fastest Lap"))
        details.fastestLap = wholeNumber(value);
}

std::optional<qint64> beaconMs(QStringView time)
{
    bool ok = false;
    const double us = time.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(us) || us < 0 || us > kMaxTimeUs)
        return std::nullopt;
    // From microseconds to milliseconds: 107312400 becomes 107312. Exponent notation works too, so
    // "1.07e+8" becomes 107000.
    return qRound64(us / 1000.0);
}

} // namespace

std::optional<LapSummary> LdxReader::read(QByteArrayView bytes, QString *problem)
{
    const auto fail = [problem](const QString &why) -> std::optional<LapSummary> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (bytes.size() > kMaxBytes)
        return fail(QStringLiteral("the .ldx is larger than 1 MiB"));

    // The bytes are not copied, so they must stay in place while the reader lives, which is until
    // this function returns.
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), bytes.size()));
    QList<qint64> beacons;
    Details details;
    int depth = 0;
    int beaconGroupDepth = 0; // the depth of the open beacon group, 0 outside one
    int detailsDepth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // This token comes before the root element, so a document that declares its own entities
        // is refused before it can use them there.
        if (token == QXmlStreamReader::DTD)
            return fail(QStringLiteral("the .ldx declares a document type"));
        // A group is closed by the end tag at its own depth, so the comparison comes before the
        // depth goes down. Depth is at least 1 here and cannot match the 0 that means no open
        // group.
        if (token == QXmlStreamReader::EndElement) {
            if (depth == beaconGroupDepth)
                beaconGroupDepth = 0;
            if (depth == detailsDepth)
                detailsDepth = 0;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++depth > kMaxDepth)
            return fail(QStringLiteral("the .ldx is nested deeper than %1 levels").arg(kMaxDepth));
        const QStringView name = xml.name();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (depth == 1 && name != QLatin1String("LDXFile"))
            return fail(QStringLiteral("the file is not an .ldx document"));
        if (name == QLatin1String("MarkerGroup") &&
            attributes.value(QLatin1String("Name")) == QLatin1String("Beacons")) {
            // With the group at depth 3, only markers at depth 4 are its beacons; deeper ones are
            // passed over.
            beaconGroupDepth = depth;
        } else if (name == QLatin1String("Details")) {
            detailsDepth = depth;
        } else if (name == QLatin1String("Marker") && beaconGroupDepth &&
                   depth == beaconGroupDepth + 1 &&
                   attributes.value(QLatin1String("ClassName")) == QLatin1String("BCN")) {
            const auto at = beaconMs(attributes.value(QLatin1String("Time")));
            if (!at)
                return fail(QStringLiteral("a beacon of the .ldx has no readable time"));
            // Tested before the beacon is added, which bounds the list while it grows; duplicates
            // still count at this point.
            if (beacons.size() + 1 >= LapSummary::kMaxLaps) // one lap more than beacons
                return fail(
                    QStringLiteral("the .ldx holds more than %1 laps").arg(LapSummary::kMaxLaps));
            beacons.append(*at);
        } else if (name == QLatin1String("String") && detailsDepth && depth == detailsDepth + 1) {
            readDetail(attributes, details);
        }
    }
    // The loop also ends at an error, so a document cut off in the middle is noticed only here.
    if (xml.hasError())
        return fail(QStringLiteral("the .ldx is not well-formed XML: %1").arg(xml.errorString()));

    // Beacons may stand in any order, and unique() drops only neighbours, so the sort comes first.
    // Without it, equal times would make laps of 0 ms. Beacons at 90000, 200000, 200000 and 308000
    // give the laps 110000 and 108000.
    std::sort(beacons.begin(), beacons.end());
    beacons.erase(std::unique(beacons.begin(), beacons.end()), beacons.end());
    LapSummary summary;
    for (qsizetype i = 1; i < beacons.size(); ++i) {
        const qint64 lap = beacons[i] - beacons[i - 1];
        if (lap > LapSummary::kMaxLapMs)
            return fail(QStringLiteral("a lap of the .ldx is longer than a day"));
        summary.timesMs.append(lap);
    }
    // The out lap, the timed laps and the part after the last beacon.
    summary.laps = beacons.isEmpty() ? 0 : int(beacons.size()) + 1;
    // A count that leaves no lap before the timed ones does not fit the beacons.
    if (details.totalLaps && *details.totalLaps >= summary.timedLaps() + 1 &&
        *details.totalLaps <= LapSummary::kMaxLaps)
        summary.laps = *details.totalLaps;
    // Reached with 0 when there is neither a beacon nor a usable count. A single beacon is enough:
    // it gives two laps and no lap time.
    if (summary.laps == 0)
        return fail(QStringLiteral("the .ldx names no laps"));

    // The named best lap is used only as a complete pair within the bounds; it is not compared
    // with the beacon times.
    if (details.fastestLap && details.fastestMs && *details.fastestLap >= 1 &&
        *details.fastestLap <= summary.laps && *details.fastestMs > 0 &&
        *details.fastestMs <= LapSummary::kMaxLapMs) {
        summary.bestLap = *details.fastestLap;
        summary.bestMs = *details.fastestMs;
    } else if (!summary.timesMs.isEmpty()) {
        const auto best = std::min_element(summary.timesMs.begin(), summary.timesMs.end());
        summary.bestMs = *best;
        // Lap 1 is the out lap, so the first time belongs to lap 2. Of 110000 and 108000 the
        // second is best: index 1, lap 3. Among equal times the earliest lap wins.
        summary.bestLap = int(best - summary.timesMs.begin()) + 2;
    }
    return summary;
}
