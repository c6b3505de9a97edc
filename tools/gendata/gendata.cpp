/*
 * Builds seeded random setup files and MoTeC log pairs, either in memory or on disk below a given
 * home folder. setupJson draws the values of one setup and lays them out through Writer;
 * makeSetups adds a car, a track and a name to each; generate writes the files and reports them in
 * a Summary. The random engine is passed by reference and moves on with every draw, so adding,
 * removing or reordering a draw changes what the same seed gives from there on. demoSetups uses a
 * fixed seed, so the setups generate installs for a demo user are the same ones other callers of
 * demoSetups get.
 */
#include "gendata.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace gendata {

// The list is built on the first call and shared from then on. Callers draw an index bounded by
// its size, so adding, removing or moving an entry changes the cars, and often everything drawn
// later, that a given seed leads to.
const std::vector<std::string> &carIds()
{
    static const std::vector<std::string> ids = {"porsche_991_gt3_r",
                                                 "mercedes_amg_gt3",
                                                 "ferrari_488_gt3",
                                                 "audi_r8_lms",
                                                 "lamborghini_huracan_gt3",
                                                 "mclaren_650s_gt3",
                                                 "nissan_gt_r_gt3_2018",
                                                 "bmw_m6_gt3",
                                                 "bentley_continental_gt3_2018",
                                                 "nissan_gt_r_gt3_2017",
                                                 "bentley_continental_gt3_2016",
                                                 "amr_v12_vantage_gt3",
                                                 "lamborghini_gallardo_rex",
                                                 "jaguar_g3",
                                                 "lexus_rc_f_gt3",
                                                 "lamborghini_huracan_gt3_evo",
                                                 "honda_nsx_gt3",
                                                 "audi_r8_lms_evo",
                                                 "amr_v8_vantage_gt3",
                                                 "honda_nsx_gt3_evo",
                                                 "mclaren_720s_gt3",
                                                 "porsche_991ii_gt3_r",
                                                 "ferrari_488_gt3_evo",
                                                 "mercedes_amg_gt3_evo",
                                                 "bmw_m4_gt3",
                                                 "audi_r8_lms_evo_ii",
                                                 "ferrari_296_gt3",
                                                 "lamborghini_huracan_gt3_evo2",
                                                 "porsche_992_gt3_r",
                                                 "mclaren_720s_gt3_evo",
                                                 "ford_mustang_gt3",
                                                 "porsche_991ii_gt3_cup",
                                                 "lamborghini_huracan_st",
                                                 "ferrari_488_challenge_evo",
                                                 "bmw_m2_cs_racing",
                                                 "porsche_992_gt3_cup",
                                                 "lamborghini_huracan_st_evo2",
                                                 "alpine_a110_gt4",
                                                 "amr_v8_vantage_gt4",
                                                 "audi_r8_gt4",
                                                 "bmw_m4_gt4",
                                                 "chevrolet_camaro_gt4r",
                                                 "ginetta_g55_gt4",
                                                 "ktm_xbow_gt4",
                                                 "maserati_mc_gt4",
                                                 "mclaren_570s_gt4",
                                                 "mercedes_amg_gt4",
                                                 "porsche_718_cayman_gt4_mr",
                                                 "audi_r8_lms_gt2",
                                                 "ktm_xbow_gt2",
                                                 "maserati_mc20_gt2",
                                                 "mercedes_amg_gt2",
                                                 "porsche_991_gt2_rs_mr",
                                                 "porsche_935"};
    return ids;
}

// The spelling and case of each name go unchanged into folder names and log names. As with the
// cars, the list's length and order take part in what a seed yields.
const std::vector<std::string> &trackNames()
{
    static const std::vector<std::string> names = {
        "Barcelona",   "brands_hatch",   "cota",         "donington",       "Hungaroring",
        "Imola",       "indianapolis",   "Kyalami",      "Laguna_Seca",     "misano",
        "monza",       "mount_panorama", "nurburgring",  "nurburgring_24h", "oulton_park",
        "Paul_Ricard", "red_bull_ring",  "Silverstone",  "snetterton",      "Spa",
        "Suzuka",      "Valencia",       "watkins_glen", "Zandvoort",       "Zolder"};
    return names;
}

namespace {

// Writes JSON text in the layout of the game's setup files.
class Writer {
public:
    // Each line end goes through nl_, so one flag switches the whole text between the two styles.
    explicit Writer(bool crlf) : nl_(crlf ? "\r\n" : "\n") {}

    // Starts the root object. Its partner is finish, not close.
    void open()
    {
        out_ << "{" << nl_;
        ++depth_;
    }
    void close(bool last)
    {
        // The level drops before the indent is written, so that the brace lines up with the one
        // that opened the object.
        --depth_;
        indent();
        out_ << "}" << (last ? "" : ",") << nl_;
    }
    // Leaves the object open: the members that follow are one level deeper until the matching
    // close.
    void objectMember(const std::string &key)
    {
        indent();
        out_ << '"' << key << "\":" << nl_;
        indent();
        out_ << "{" << nl_;
        ++depth_;
    }
    // The value is raw JSON text: numbers and lists go in as they are, while a string has to
    // arrive with its quotes already around it.
    void member(const std::string &key, const std::string &value, bool last)
    {
        indent();
        out_ << '"' << key << "\": " << value << (last ? "" : ",") << nl_;
    }
    void listOpen(const std::string &key)
    {
        indent();
        out_ << '"' << key << "\": [" << nl_;
        ++depth_;
    }
    void listClose(bool last)
    {
        --depth_;
        indent();
        out_ << "]" << (last ? "" : ",") << nl_;
    }
    // Opens an object with no key, as an element of a list. It is ended by close, like an object
    // that is a member.
    void bareObjectOpen()
    {
        indent();
        out_ << "{" << nl_;
        ++depth_;
    }
    // Ends the root object with neither indent nor line end, which is what leaves the text without
    // a final newline. Every nested object and list has to be closed before this call.
    std::string finish()
    {
        out_ << "}";
        return out_.str();
    }

private:
    void indent()
    {
        for (int i = 0; i < depth_; ++i)
            out_ << '\t';
    }
    std::ostringstream out_;
    std::string nl_;
    // Number of objects and lists now open, which is also the number of tabs before the next line.
    int depth_ = 0;
};

std::string num(int v)
{
    return std::to_string(v);
}

// 17 significant digits are enough for a double to be read back to exactly the same value.
// Trailing zeros are dropped, so 2.0 comes out as 2, and the small toe values from 0.0001 upwards
// still print as plain decimals without an exponent.
std::string flt(double v)
{
    std::ostringstream s;
    s << std::setprecision(17) << v;
    return s.str();
}

// Calls f with 0 to n - 1 in that order, which matters when f draws random numbers. Three elements
// give "[ 4, 7, 9 ]"; with n = 0 only the brackets and their inner spaces remain.
template <typename F> std::string list(int n, F f)
{
    std::string s = "[ ";
    for (int i = 0; i < n; ++i) {
        if (i)
            s += ", ";
        s += f(i);
    }
    return s + " ]";
}

// Both ends are included, so an index into a list needs size - 1 as hi, and lo must not be above
// hi. The distribution is made afresh on each call, so no state is kept outside rng.
int pick(std::mt19937 &rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// Unlike pick, the range is half open: lo can come out, hi is not part of it.
double pickf(std::mt19937 &rng, double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// Draws a separate value for each of the n elements, so the caller's engine moves on with each
// one.
std::string ints(std::mt19937 &rng, int n, int lo, int hi)
{
    return list(n, [&](int) { return num(pick(rng, lo, hi)); });
}

std::string floats(std::mt19937 &rng, int n, double lo, double hi)
{
    return list(n, [&](int) { return flt(pickf(rng, lo, hi)); });
}

// Replaces a file that already exists and creates the folders above it as needed.
void writeFile(const fs::path &path, const std::string &bytes)
{
    fs::create_directories(path.parent_path());
    // Binary mode keeps the bytes as given; in text mode Windows would turn each "\n" into "\r\n"
    // and blur the difference that the crlf flag makes.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // This also catches a failed open, since the stream is then already in a failed state and
    // write does nothing.
    if (!f)
        throw std::runtime_error("cannot write " + path.string());
}

// Some stems hold characters outside ASCII, spaces and brackets, so paths made from them go
// through u8path in generate.
const std::vector<std::string> kNameStems = {"DRY Q",
                                             "DRY R",
                                             "WET R",
                                             "safe race",
                                             "quali hotlap",
                                             "race_stint",
                                             "aggressive",
                                             "low fuel Q",
                                             "night race",
                                             "endurance 24h",
                                             "FRI3_Q_20_25",
                                             "base",
                                             "hotlap v2",
                                             "sprint",
                                             "TEST",
                                             "mixed_cond",
                                             "(Jardier)(1-2024) DRY 20C Q",
                                             "15с16с",
                                             "Nürburgring wet",
                                             "league R3",
                                             "ACC_setup_v1.9.8",
                                             "cold 14C",
                                             "hot 32C R",
                                             "dry-race (2)"};

// Names can repeat, above all while index is below the number of stems; makeSetups sorts that out.
// Each call draws twice: once for the stem, once for the suffix.
std::string setupName(std::mt19937 &rng, int index)
{
    const std::string &stem =
        kNameStems[static_cast<size_t>(pick(rng, 0, int(kNameStems.size()) - 1))];
    std::string name = stem;
    // With 24 stems, index 30 and the stem "base" give "base 30.json", while index 3 leaves the
    // stem bare.
    if (index >= int(kNameStems.size()))
        name += " " + std::to_string(index);
    // One name in ten gets the ending that a browser or file manager gives to a second copy.
    if (pick(rng, 0, 9) == 0)
        name += " (1)";
    return name + ".json";
}

// The header's fields of a log named "<track>-<car>-<n>-<YYYY.MM.DD>-<HH.MM.SS>".
LdFields ldFieldsOf(const std::string &stem, const std::string &driver, const std::string &car,
                    const std::string &track)
{
    LdFields fields{.driver = driver, .vehicle = car, .venue = track};
    // The search runs from the right, so hyphens in the track or car would do no harm. For
    // "Spa-bmw_m4_gt3-3-2024.05.07-18.30.05" the last hyphen precedes the time and the one before
    // it precedes the date. The stem has to end in both.
    const std::size_t timeAt = stem.rfind('-');
    const std::size_t dateAt = stem.rfind('-', timeAt - 1);
    const std::string date = stem.substr(dateAt + 1, timeAt - dateAt - 1); // YYYY.MM.DD
    std::string time = stem.substr(timeAt + 1);                            // HH.MM.SS
    std::replace(time.begin(), time.end(), '.', ':');
    // The cuts are by position and rely on the zero-padded, fixed-width stamp that motecName
    // prints: "2024.05.07" becomes "07/05/2024", and the time "18.30.05" has become "18:30:05".
    fields.date = date.substr(8, 2) + "/" + date.substr(5, 2) + "/" + date.substr(0, 4);
    fields.time = time;
    return fields;
}

} // namespace

// The order of the members is also the order of the draws, so moving a line changes the values of
// those after it as well as the layout. The "last" flag must be true on just the final member of
// each object.
std::string setupJson(std::mt19937 &rng, const std::string &carName, int pitEntries, bool crlf)
{
    Writer w(crlf);
    w.open();
    // The quotes are added here because member writes the value as it stands; carName must
    // therefore need no JSON escaping.
    w.member("carName", "\"" + carName + "\"", false);
    w.objectMember("basicSetup");
    {
        w.objectMember("tyres");
        w.member("tyreCompound", "0", false);
        w.member("tyrePressure", ints(rng, 4, 40, 70), true);
        w.close(false);
        w.objectMember("alignment");
        w.member("camber", ints(rng, 4, 0, 10), false);
        w.member("toe", ints(rng, 4, 0, 40), false);
        w.member("staticCamber", floats(rng, 4, -4.5, -1.5), false);
        w.member("toeOutLinear", floats(rng, 4, 0.0001, 0.0009), false);
        w.member("casterLF", num(pick(rng, 5, 25)), false);
        w.member("casterRF", num(pick(rng, 5, 25)), false);
        w.member("steerRatio", num(pick(rng, 0, 8)), true);
        w.close(false);
        w.objectMember("electronics");
        w.member("tC1", num(pick(rng, 0, 11)), false);
        w.member("tC2", num(pick(rng, 0, 11)), false);
        w.member("abs", num(pick(rng, 0, 11)), false);
        w.member("eCUMap", num(pick(rng, 0, 8)), false);
        w.member("fuelMix", "0", false);
        // About half of the setups get 0. The second draw is made only in the other half, so the
        // draws that follow shift by one between the two cases.
        w.member("telemetryLaps", num(pick(rng, 0, 1) ? pick(rng, 1, 10) : 0), true);
        w.close(false);
        w.objectMember("strategy");
        w.member("fuel", num(pick(rng, 2, 120)), false);
        w.member("nPitStops", num(pick(rng, 0, 3)), false);
        w.member("tyreSet", num(pick(rng, 0, 49)), false);
        w.member("frontBrakePadCompound", num(pick(rng, 0, 3)), false);
        w.member("rearBrakePadCompound", num(pick(rng, 0, 3)), false);
        w.listOpen("pitStrategy");
        // Each entry takes eight picks: one for the fuel, four for the pressures, one for the tyre
        // set and two for the brake pads. A count of 0 gives an empty list.
        for (int i = 0; i < pitEntries; ++i) {
            w.bareObjectOpen();
            w.member("fuelToAdd", num(pick(rng, 0, 120)), false);
            w.objectMember("tyres");
            w.member("tyreCompound", "0", false);
            w.member("tyrePressure", ints(rng, 4, 40, 70), true);
            w.close(false);
            w.member("tyreSet", num(pick(rng, 0, 49)), false);
            w.member("frontBrakePadCompound", num(pick(rng, 0, 3)), false);
            w.member("rearBrakePadCompound", num(pick(rng, 0, 3)), true);
            // With 3 entries, those at i = 0 and 1 are followed by a comma and the one at i = 2 is
            // not.
            w.close(i + 1 == pitEntries);
        }
        w.listClose(false);
        w.member("fuelPerLap", flt(pickf(rng, 2.5, 4.5)), true);
        w.close(true);
    }
    w.close(false);
    w.objectMember("advancedSetup");
    {
        w.objectMember("mechanicalBalance");
        w.member("aRBFront", num(pick(rng, 0, 20)), false);
        w.member("aRBRear", num(pick(rng, 0, 20)), false);
        w.member("wheelRate", ints(rng, 4, 0, 6), false);
        w.member("bumpStopRateUp", ints(rng, 4, 0, 12), false);
        w.member("bumpStopRateDn", ints(rng, 4, 0, 12), false);
        w.member("bumpStopWindow", ints(rng, 4, 0, 40), false);
        w.member("brakeTorque", num(pick(rng, 10, 30)), false);
        w.member("brakeBias", num(pick(rng, 0, 40)), true);
        w.close(false);
        w.objectMember("dampers");
        w.member("bumpSlow", ints(rng, 4, 0, 40), false);
        w.member("bumpFast", ints(rng, 4, 0, 40), false);
        w.member("reboundSlow", ints(rng, 4, 0, 40), false);
        w.member("reboundFast", ints(rng, 4, 0, 40), true);
        w.close(false);
        w.objectMember("aeroBalance");
        w.member("rideHeight", ints(rng, 4, 0, 30), false);
        w.member("rodLength", floats(rng, 4, 2.0, 40.0), false);
        w.member("splitter", num(pick(rng, 0, 5)), false);
        w.member("rearWing", num(pick(rng, 0, 12)), false);
        w.member("brakeDuct", ints(rng, 2, 0, 6), true);
        w.close(false);
        w.objectMember("drivetrain");
        w.member("preload", num(pick(rng, 0, 30)), true);
        w.close(true);
    }
    w.close(false);
    w.member("trackBopType", num(pick(rng, 0, 40)), true);
    // finish ends the root here because close would put a line end after the brace.
    return w.finish();
}

// Entry i depends only on the seed and the draws before it, so a larger count with the same seed
// keeps the earlier setups and adds more at the end.
std::vector<SetupFile> makeSetups(int count, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<SetupFile> out;
    out.reserve(static_cast<size_t>(count));
    const auto &cars = carIds();
    const auto &tracks = trackNames();
    // Holds folder/track/name of each setup so far, since two setups with the same path would
    // overwrite each other on disk.
    std::set<std::string> taken;
    for (int i = 0; i < count; ++i) {
        SetupFile f;
        f.car = cars[static_cast<size_t>(pick(rng, 0, int(cars.size()) - 1))];
        f.folder = f.car;
        f.track = tracks[static_cast<size_t>(pick(rng, 0, int(tracks.size()) - 1))];
        f.name = setupName(rng, i);
        if (!taken.insert(f.folder + "/" + f.track + "/" + f.name).second) {
            // Cuts the five characters of ".json" and puts the index before them: a second "DRY
            // Q.json" at i = 7 becomes "DRY Q #7.json". That cannot clash, as no stem contains "#"
            // and each index comes once.
            f.name = f.name.substr(0, f.name.size() - 5) + " #" + std::to_string(i) + ".json";
            taken.insert(f.folder + "/" + f.track + "/" + f.name);
        }
        // One setup in twenty gets a pit strategy of 30 entries, so that a set of ordinary size
        // also holds some much longer files.
        const int pits = pick(rng, 0, 19) == 0 ? 30 : 1;
        // The line-end draw, true for one file in ten, is an argument and so is made before the
        // draws inside setupJson.
        f.content = setupJson(rng, f.car, pits, pick(rng, 0, 9) == 0);
        out.push_back(std::move(f));
    }
    return out;
}

std::string motecName(std::mt19937 &rng, const std::string &track, const std::string &car,
                      int session)
{
    char stamp[64];
    // Days stop at 28 so that the date exists in every month. The stamp is always 19 characters,
    // and ldFieldsOf depends on its padding and separators.
    std::snprintf(stamp, sizeof stamp, "%04d.%02d.%02d-%02d.%02d.%02d", pick(rng, 2021, 2026),
                  pick(rng, 1, 12), pick(rng, 1, 28), pick(rng, 0, 23), pick(rng, 0, 59),
                  pick(rng, 0, 59));
    return track + "-" + car + "-" + std::to_string(session) + "-" + stamp;
}

// Writes the setups first, then the odd entries, the demo installs and the logs. Nothing already
// in the folders is removed, though a file at the same path is replaced.
Summary generate(const Options &o)
{
    Summary s;
    s.gameFolder = o.home / "Documents" / "Assetto Corsa Competizione";
    s.setupsFolder = s.gameFolder / "Setups";
    s.motecFolder = s.gameFolder / "MoTeC";
    // Both folders are made up front, so they exist even when the options ask for no files.
    fs::create_directories(s.setupsFolder);
    fs::create_directories(s.motecFolder);
    // Feeds the grid's contents, the odd entries and the logs. makeSetups starts an engine of its
    // own from the same seed, so the number of setups has no effect on the log names, whereas
    // switching the odd entries on or off does.
    std::mt19937 rng(o.seed);

    // Grid mode makes gridCars x gridTracks x gridFiles setups with predictable paths, where only
    // the contents are random. If either of the other two counts is 0, no grid setups are written,
    // and the setups option is still ignored.
    if (o.gridCars > 0) {
        const auto &cars = carIds();
        const auto &tracks = trackNames();
        for (int c = 0; c < o.gridCars; ++c) {
            // Past the end of the list the cars start over, and the folder gets a number to stay
            // distinct. With 54 cars, c = 54 gives the folder "porsche_991_gt3_r_1", while the
            // content still names "porsche_991_gt3_r".
            const std::string &car = cars[static_cast<size_t>(c) % cars.size()];
            const std::string folder =
                c < int(cars.size()) ? car : car + "_" + std::to_string(c / int(cars.size()));
            for (int t = 0; t < o.gridTracks; ++t) {
                const std::string &track = tracks[static_cast<size_t>(t) % tracks.size()];
                for (int i = 0; i < o.gridFiles; ++i) {
                    SetupFile f{car, folder, track, "setup " + std::to_string(i) + ".json",
                                setupJson(rng, car)};
                    writeFile(s.setupsFolder / folder / track / f.name, f.content);
                    s.files.push_back(std::move(f));
                }
            }
        }
    } else {
        for (auto &f : makeSetups(o.setups, o.seed)) {
            // The strings hold UTF-8. A path built straight from a std::string would be read in
            // the system's code page on Windows, which would garble the names outside ASCII.
            writeFile(s.setupsFolder / fs::u8path(f.folder) / fs::u8path(f.track) /
                          fs::u8path(f.name),
                      f.content);
            s.files.push_back(std::move(f));
        }
    }

    if (o.oddEntries) {
        // Writes one entry and records it in the summary. Files that go straight through writeFile
        // below are left out of s.files.
        auto add = [&](const std::string &folder, const std::string &track, const std::string &name,
                       const std::string &car, const std::string &content) {
            writeFile(s.setupsFolder / fs::u8path(folder) / fs::u8path(track) / fs::u8path(name),
                      content);
            s.files.push_back({car, folder, track, name, content});
        };
        // A file without the ".json" ending in a track folder.
        add("bmw_m4_gt3", "Spa", "notes", "", "keep the rear wing at 2\r\n");
        // A car folder named by the user; the content names the real car.
        add("Ford Mustang GT3", "monza", "league race.json", "ford_mustang_gt3",
            setupJson(rng, "ford_mustang_gt3", 1, true));
        // The same track in two cases.
        add("bmw_m4_gt3", "spa", "DRY Q.json", "bmw_m4_gt3", setupJson(rng, "bmw_m4_gt3"));
        // A long pit strategy.
        add("porsche_992_gt3_r", "nurburgring_24h", "24h stint plan.json", "porsche_992_gt3_r",
            setupJson(rng, "porsche_992_gt3_r", 30));
        // An extra folder level inside a track folder (not a setup the scan lists).
        writeFile(s.setupsFolder / "bmw_m4_gt3" / "Spa" / "v1.9.8" / "old Q.json",
                  setupJson(rng, "bmw_m4_gt3"));
        // A stray file directly in the Setups folder.
        writeFile(s.setupsFolder / "x.json", "{}");
    }

    // Setups of other demo users, installed, and driven in the first logs.
    std::vector<SetupFile> driven;
    // Takes the first demoInstalls setups that are shared with everyone and owned by somebody
    // else. For "alice" and 3 installs these are entries 8 and 11, owned by bob, and 14, owned by
    // carol.
    if (!o.demoUser.empty()) {
        for (const DemoSetup &d : demoSetups()) {
            if (int(driven.size()) >= o.demoInstalls)
                break;
            if (d.policy != "everyone" || d.owner == o.demoUser)
                continue;
            writeFile(s.setupsFolder / fs::u8path(d.file.folder) / fs::u8path(d.file.track) /
                          fs::u8path(d.file.name),
                      d.file.content);
            s.files.push_back(d.file);
            driven.push_back(d.file);
        }
    }

    const auto &cars = carIds();
    const auto &tracks = trackNames();
    for (int i = 0; i < o.motecPairs; ++i) {
        // The draws in the order g++ made them when they were the call's arguments, so
        // that the names stay those of earlier runs.
        const int session = pick(rng, 0, 20);
        std::string track, car;
        // Log i takes its car and track from installed setup i, so that the two match. These logs
        // skip the two draws below, which shifts the names of the logs after them compared with a
        // run without a demo user.
        if (i < int(driven.size())) {
            track = driven[static_cast<size_t>(i)].track;
            car = driven[static_cast<size_t>(i)].car;
        } else {
            car = cars[static_cast<size_t>(pick(rng, 0, int(cars.size()) - 1))];
            track = tracks[static_cast<size_t>(pick(rng, 0, int(tracks.size()) - 1))];
        }
        const std::string stem = motecName(rng, track, car, session);
        // Each byte costs one draw from the shared engine, so changing motecBytes changes the
        // names of all logs after the first.
        std::string body(static_cast<size_t>(o.motecBytes), '\0');
        for (auto &ch : body)
            ch = static_cast<char>(pick(rng, 0, 255));
        // Gives 5 to 30 laps. A draw of 1 leads to 5 and 26 to 30, then 27 to 30 wrap round to 5
        // to 8, which makes those four counts twice as likely.
        const int timedLaps = 5 + (pick(rng, 1, 30) - 1) % 26;
        // The laps come from a generator of their own, so that the draws above, and with
        // them the names of every log, stay those of earlier runs.
        std::mt19937 lapRng(o.seed * 7919u + static_cast<std::uint32_t>(i));
        const LapRun run = lapRun(lapRng, track, timedLaps);
        const auto &drivers = driverNames();
        const std::string driver =
            drivers[std::uniform_int_distribution<size_t>(0, drivers.size() - 1)(lapRng)];
        // Both files carry the same stem, which ties them together as a pair. The header's date
        // and time are taken back out of that stem, so they agree with the file name.
        writeFile(s.motecFolder / (stem + ".ld"),
                  motecLd(ldFieldsOf(stem, driver, car, track), std::move(body)));
        writeFile(s.motecFolder / (stem + ".ldx"), motecLdx(run));
        // One entry stands for the pair: just the .ld name is recorded, without its folder.
        s.motecLogs.push_back(stem + ".ld");
    }
    return s;
}

// The position in this list decides which setups a user owns. A name added at the end gets new
// setups and leaves those of the others as they were.
const std::vector<std::string> &demoUsers()
{
    static const std::vector<std::string> users = {"alice", "bob", "carol", "dave", "erin"};
    return users;
}

std::vector<DemoSetup> demoSetups()
{
    // A multiple of the number of policies, so each user owns two setups under each of them.
    constexpr int perUser = 6;
    const std::array<const char *, 3> policies = {"nobody", "friends", "everyone"};
    const auto &users = demoUsers();
    std::vector<DemoSetup> out;
    // The fixed seed makes every call return the same setups. File 8 goes to users[8 / 6], which
    // is bob, under policies[8 % 3], which is "everyone".
    const auto files = makeSetups(static_cast<int>(users.size()) * perUser, 20240612);
    for (std::size_t i = 0; i < files.size(); ++i)
        out.push_back({users[i / perUser], policies[i % policies.size()], files[i]});
    return out;
}

} // namespace gendata
