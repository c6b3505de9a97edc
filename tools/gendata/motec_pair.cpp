/*
 * Invents the lap times of a session and renders them as .ldx text and JSON, and stamps an .ld
 * header onto a block of bytes. lapRun scales the track's typical time with draws from the
 * caller's generator; motecLdx and lapFiguresJson then take their totals and best lap from the
 * same LapRun methods, so both outputs of one run agree. motecLd knows nothing of the laps: its
 * caller supplies matching texts. The only shared state is constant tables, so results depend on
 * the arguments and the generator's state.
 */
#include "motec_pair.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace gendata {

namespace {

// Lap times of a GT3 car in dry conditions, as drivers post them.
const std::map<std::string, int> &typicalTimes()
{
    // Keys must be lower case, since typicalLapMs lowers the name before it searches; an entry
    // with a capital would never be found.
    static const std::map<std::string, int> times = {
        {"barcelona", 103'500},    {"brands_hatch", 83'800},
        {"cota", 125'400},         {"donington", 87'100},
        {"hungaroring", 103'900},  {"imola", 101'200},
        {"indianapolis", 94'300},  {"kyalami", 101'000},
        {"laguna_seca", 82'500},   {"misano", 93'400},
        {"monza", 107'600},        {"mount_panorama", 121'200},
        {"nurburgring", 114'000},  {"nurburgring_24h", 495'000},
        {"oulton_park", 93'200},   {"paul_ricard", 113'800},
        {"red_bull_ring", 89'000}, {"silverstone", 118'200},
        {"snetterton", 106'300},   {"spa", 138'300},
        {"suzuka", 119'600},       {"valencia", 91'500},
        {"watkins_glen", 104'400}, {"zandvoort", 95'000},
        {"zolder", 87'900}};
    return times;
}

// Writes the lowest byte first whatever the host's byte order: 0x40 becomes 40 00 00 00. The
// caller must make sure that four bytes exist at the offset.
void putWord(std::string &bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// A zero-padded text field; a text longer than the field is cut.
void putText(std::string &bytes, std::size_t at, std::size_t length, const std::string &text)
{
    // Clearing the whole field first keeps remains of an older, longer text from showing behind a
    // shorter one.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at),
              bytes.begin() + static_cast<std::ptrdiff_t>(at + length), '\0');
    // One byte is held back so that the field ends in a zero: a 16-byte field takes at most 15
    // characters. The length must therefore be at least 1.
    std::copy_n(text.begin(), std::min(text.size(), length - 1),
                bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

int LapRun::bestLap() const
{
    if (timedMs.empty())
        return 0;
    // The index counts from 0 and the first timed lap is lap 2, hence the + 2: times of 108000,
    // 107000 and 107500 have their minimum at index 1, which is lap 3. Of equal times the earliest
    // wins.
    return static_cast<int>(std::min_element(timedMs.begin(), timedMs.end()) - timedMs.begin()) + 2;
}

int LapRun::bestMs() const
{
    return timedMs.empty() ? 0 : *std::min_element(timedMs.begin(), timedMs.end());
}

int typicalLapMs(const std::string &track)
{
    std::string key = track;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto found = typicalTimes().find(key);
    // An unknown track gets 105 seconds instead of an error, so a new track works before it has an
    // entry.
    return found == typicalTimes().end() ? 105'000 : found->second;
}

const std::vector<std::string> &driverNames()
{
    static const std::vector<std::string> names = {
        "Alex Meyer", "Sam Okafor", "Jo Lindqvist", "Marta Rossi", "Kenji Sato",
        "Lena Novak", "Tom Becker", "Ines Duarte",  "Ravi Menon",  "Chloe Martin"};
    return names;
}

// The order of the draws is part of the result: adding, removing or moving one changes the
// sessions a given seed yields.
LapRun lapRun(std::mt19937 &rng, const std::string &track, int timedLaps)
{
    const double typical = typicalLapMs(track);
    // One factor for the whole session, so the laps scatter around the same pace. For monza that
    // pace lies between about 107062 and 111904 ms.
    const double pace = typical * std::uniform_real_distribution<double>(0.995, 1.04)(rng);
    std::normal_distribution<double> scatter(0.0, 0.004);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    LapRun run;
    run.outLapMs = static_cast<int>(pace * std::uniform_real_distribution<double>(1.15, 1.4)(rng));
    for (int lap = 0; lap < timedLaps; ++lap) {
        // The normal distribution has no bounds, so the clamp keeps an ordinary lap within -1% and
        // +1.2% of the pace; only the two additions below go beyond that.
        double factor = 1.0 + std::clamp(scatter(rng), -0.01, 0.012);
        if (lap == 0)
            factor += 0.012; // cold tyres
        if (unit(rng) < 0.1)
            factor += std::uniform_real_distribution<double>(0.02, 0.1)(rng); // a mistake
        run.timedMs.push_back(static_cast<int>(pace * factor));
    }
    run.inLapMs = static_cast<int>(pace * std::uniform_real_distribution<double>(0.5, 0.9)(rng));
    return run;
}

std::string lapTimeText(int ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%03d", ms / 60'000, ms / 1000 % 60, ms % 1000);
    return text;
}

std::string motecLdx(const LapRun &run)
{
    std::string out = "<?xml version=\"1.0\"?>\n"
                      "<LDXFile Locale=\"English_United Kingdom.1252\" DefaultLocale=\"C\" "
                      "Version=\"1.6\">\n"
                      " <Layers>\n"
                      "  <Layer>\n"
                      "   <MarkerBlock>\n"
                      "    <MarkerGroup Name=\"Beacons\" Index=\"3\">\n";
    // The first beacon ends the out lap, and each timed lap adds one more, so n timed laps give n
    // + 1 beacons. An out lap of 127033 ms and a timed lap of 107000 ms put them at 127033000 and
    // 234033000 microseconds. The in lap adds none.
    long long at = run.outLapMs;
    for (std::size_t beacon = 0; beacon <= run.timedMs.size(); ++beacon) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "     <Marker Version=\"100\" ClassName=\"BCN\" Name=\"Manual.%zu\" "
                      "Flags=\"77\" Time=\"%.17e\"/>\n",
                      beacon + 1, static_cast<double>(at) * 1000.0);
        out += line;
        // The last beacon has no timed lap after it; without the check this would read past the
        // vector.
        if (beacon < run.timedMs.size())
            at += run.timedMs[beacon];
    }
    out += "    </MarkerGroup>\n"
           "   </MarkerBlock>\n"
           "  </Layer>\n"
           "  <Details>\n"
           "   <String Id=\"Total Laps\" Value=\"" +
           std::to_string(run.laps()) + "\"/>\n";
    // Without timed laps the best values are 0, so both entries are left out rather than showing a
    // 0:00.000 lap.
    if (!run.timedMs.empty())
        out += "   <String Id=\"Fastest Time\" Value=\"" + lapTimeText(run.bestMs()) +
               "\"/>\n   <String Id=\"Fastest Lap\" Value=\"" + std::to_string(run.bestLap()) +
               "\"/>\n";
    out += "  </Details>\n"
           " </Layers>\n"
           "</LDXFile>\n";
    return out;
}

std::string motecLd(const LdFields &fields, std::string body)
{
    if (body.size() < kLdHeaderBytes)
        body.resize(kLdHeaderBytes, '\0');
    // Taken after the resize, because the pointers below are limited by the final size.
    const auto size = static_cast<std::uint32_t>(body.size());
    // Wipes what the body held between the fields as well; bytes from kLdHeaderBytes on stay as
    // they were.
    std::fill(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(kLdHeaderBytes), '\0');
    putWord(body, 0x000, 0x40);
    // In a file of just the header, 0x722 bytes, this and the next pointer both fall back to
    // 0x722, the end of the file, instead of 0x822 and 0xB22.
    putWord(body, 0x008, std::min<std::uint32_t>(size, kLdHeaderBytes + 0x100)); // metadata
    putWord(body, 0x00C, std::min<std::uint32_t>(size, kLdHeaderBytes + 0x400)); // data
    putWord(body, 0x024, static_cast<std::uint32_t>(kLdHeaderBytes));            // event
    putText(body, 0x05E, 16, fields.date);
    putText(body, 0x07E, 16, fields.time);
    putText(body, 0x09E, 0x0CE - 0x09E, fields.driver); // the vehicle field follows at 0x0CE
    putText(body, 0x0CE, 64, fields.vehicle);
    putText(body, 0x15E, 64, fields.venue);
    // This field ends exactly at kLdHeaderBytes; moving or widening it means changing that
    // constant too, or a short body would be overrun.
    putText(body, 0x6E2, 64, fields.vehicle);
    return body;
}

std::string lapFiguresJson(const LapRun &run)
{
    // Unlike the .ldx, a run without timed laps keeps its keys here: best_ms and best_lap are 0
    // and times_ms is an empty array.
    std::string out = "{\"laps\":" + std::to_string(run.laps()) +
                      ",\"best_ms\":" + std::to_string(run.bestMs()) +
                      ",\"best_lap\":" + std::to_string(run.bestLap()) + ",\"times_ms\":[";
    for (std::size_t i = 0; i < run.timedMs.size(); ++i)
        out += (i ? "," : "") + std::to_string(run.timedMs[i]);
    return out + "]}";
}

} // namespace gendata
