/*
 * Checks lap figures in two stages and writes them out anew. The JSON parser feeds Checker one
 * event at a time; its callbacks follow the depth and the current member, store the accepted
 * numbers, and return false to stop the parse at the first misfit. canonical() then compares the
 * members with each other, which can only be done once all are known, and builds its result from
 * the numbers alone, so no spacing, order or spelling of the input is carried over.
 */
#include "store/lap_figures.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace service {

namespace {

// Walks the document as it is parsed and stops at the first thing that does not belong:
// nothing deeper than the list of times is ever built.
class Checker : public nlohmann::json_sax<nlohmann::json> {
public:
    // -1 means not seen yet. Accepted values are 0 or more, so the same field reveals both a
    // repeated and a missing member.
    std::int64_t laps = -1;
    std::int64_t bestMs = -1;
    std::int64_t bestLap = -1;
    std::vector<std::int64_t> times;
    // Needed beside `times` because an empty list is allowed and must still count as present.
    bool timesSeen = false;
    bool closed = false;
    std::string problem;

    bool null() override { return refuse("a value is null"); }
    bool boolean(bool) override { return refuse("a value is true or false"); }
    bool number_integer(number_integer_t value) override { return number(value); }
    // The parser reports whole numbers without a minus sign here. The bound is tested before the
    // cast, so a value beyond the signed range cannot turn negative.
    bool number_unsigned(number_unsigned_t value) override
    {
        return value > static_cast<number_unsigned_t>(maxWhole)
                   ? refuse("a number is too large")
                   : number(static_cast<std::int64_t>(value));
    }
    // The form counts, not the value: 12.0 and 1e3 arrive here and are refused as well.
    bool number_float(number_float_t, const string_t &) override
    {
        return refuse("a number is not a whole number");
    }
    bool string(string_t &) override { return refuse("a value is text"); }
    bool binary(binary_t &) override { return refuse("a value is binary"); }
    bool start_object(std::size_t) override
    {
        if (depth_ != 0)
            return refuse("an object is nested");
        depth_ = 1;
        return true;
    }
    // Runs before the member's value arrives, so a value already stored under this name means the
    // member is repeated.
    bool key(string_t &name) override
    {
        // An unknown name is cut to 64 bytes to keep the message short whatever was sent.
        if (name != "laps" && name != "best_ms" && name != "best_lap" && name != "times_ms")
            return refuse("unknown member \"" + name.substr(0, 64) + "\"");
        if ((name == "laps" && laps >= 0) || (name == "best_ms" && bestMs >= 0) ||
            (name == "best_lap" && bestLap >= 0) || (name == "times_ms" && timesSeen))
            return refuse("member \"" + name + "\" twice");
        key_ = name;
        return true;
    }
    bool end_object() override
    {
        depth_ = 0;
        closed = true;
        return true;
    }
    bool start_array(std::size_t) override
    {
        // Refuses a list at the top, under another member, or inside the list of times, where the
        // depth is already 2.
        if (depth_ != 1 || key_ != "times_ms")
            return refuse("a list where none belongs");
        depth_ = 2;
        timesSeen = true;
        return true;
    }
    bool end_array() override
    {
        depth_ = 1;
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        return refuse("not JSON");
    }

private:
    static constexpr std::int64_t maxWhole = std::int64_t(1) << 53;

    // Keeps the first reason and returns false, so a callback can report and stop the parse in one
    // statement.
    bool refuse(std::string why)
    {
        if (problem.empty())
            problem = std::move(why);
        return false;
    }
    // Sorts a number by where it stands: in the list it is a lap time, directly in the object it
    // belongs to the member named last.
    bool number(std::int64_t value)
    {
        if (depth_ == 2) {
            if (value < 1 || value > LapFigures::maxLapMs)
                return refuse("a lap time is not from 1 ms to a day");
            // Tested before the push, so the list cannot grow past maxLaps.
            if (static_cast<std::int64_t>(times.size()) >= LapFigures::maxLaps)
                return refuse("more lap times than a log holds");
            times.push_back(value);
            return true;
        }
        // A document that is just a number, such as 12, arrives here with depth 0.
        if (depth_ != 1)
            return refuse("a number outside the object");
        if (key_ == "laps") {
            if (value < 1 || value > LapFigures::maxLaps)
                return refuse("\"laps\" is not from 1 to 2000");
            laps = value;
        } else if (key_ == "best_ms") {
            if (value < 0 || value > LapFigures::maxLapMs)
                return refuse("\"best_ms\" is not from 0 to a day");
            bestMs = value;
        } else if (key_ == "best_lap") {
            if (value < 0 || value > LapFigures::maxLaps)
                return refuse("\"best_lap\" is not from 0 to 2000");
            bestLap = value;
        } else {
            return refuse("\"times_ms\" is not a list");
        }
        return true;
    }

    // 0 outside the object, 1 inside it, 2 inside the list of times.
    int depth_ = 0;
    std::string key_;
};

} // namespace

std::optional<std::string> LapFigures::canonical(std::string_view text, std::string &problem)
{
    // Tested before parsing, so an oversized text costs no parse.
    if (text.size() > maxBytes) {
        problem = "the lap figures are longer than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    Checker checker;
    // False for a refusal by the checker and for bad syntax, which includes further text after the
    // object.
    const bool parsed = nlohmann::json::sax_parse(text, &checker);
    if (!parsed || !checker.closed) {
        problem = "the lap figures are not the expected object: " +
                  (checker.problem.empty() ? std::string("not an object") : checker.problem);
        return std::nullopt;
    }
    const auto refuse = [&problem](const std::string &why) {
        problem = "the lap figures are not the expected object: " + why;
        return std::nullopt;
    };
    if (checker.laps < 0 || checker.bestMs < 0 || checker.bestLap < 0 || !checker.timesSeen)
        return refuse("a member is missing");
    // With 12 laps, best lap 13 is refused, and so is best lap 7 with a best time of 0. Both at 0
    // passes and means that there is no best lap.
    if (checker.bestLap > checker.laps || (checker.bestLap == 0) != (checker.bestMs == 0))
        return refuse("the best lap is not a lap of the log with a time");
    // Fewer times than laps is accepted: 12 laps with 11 times passes.
    if (static_cast<std::int64_t>(checker.times.size()) > checker.laps)
        return refuse("more lap times than laps");

    std::string out = "{\"laps\":" + std::to_string(checker.laps) +
                      ",\"best_ms\":" + std::to_string(checker.bestMs) +
                      ",\"best_lap\":" + std::to_string(checker.bestLap) + ",\"times_ms\":[";
    // The comma goes before each time but the first, so an empty list gives "[]".
    for (std::size_t i = 0; i < checker.times.size(); ++i)
        out += (i ? "," : "") + std::to_string(checker.times[i]);
    return out + "]}";
}

} // namespace service
