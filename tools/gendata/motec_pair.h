// MoTeC log pairs as the game writes them for one session: the .ld with its header's
// fields, and the .ldx with a beacon at every crossing of the line and the <Details>
// summary. Plain C++ like the rest of the generator.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace gendata {

// One session on track: the out lap from the pits to the line, the timed laps, and the in
// lap from the last crossing back to the pits (the log ends before it completes).
struct LapRun {
    int outLapMs = 0;
    std::vector<int> timedMs;
    int inLapMs = 0;

    // Laps counted from 1 with the out lap: the timed laps are laps 2 to n + 1.
    int laps() const { return static_cast<int>(timedMs.size()) + 2; }
    int bestLap() const;
    int bestMs() const;
};

// The .ld header's texts.
struct LdFields {
    std::string date; // "dd/mm/yyyy"
    std::string time; // "hh:mm:ss"
    std::string driver;
    std::string vehicle;
    std::string venue;
};

// The bytes the .ld header takes (its last field ends there).
inline constexpr std::size_t kLdHeaderBytes = 0x6E2 + 64;

// A GT3 car's usual lap time on a track of trackNames(), in milliseconds (any case).
int typicalLapMs(const std::string &track);
// Drivers' names for the headers.
const std::vector<std::string> &driverNames();

// A session of `timedLaps` laps around the track's usual time: a driver's own pace, a
// little scatter, now and then a lap with a mistake, a slower first lap on cold tyres.
LapRun lapRun(std::mt19937 &rng, const std::string &track, int timedLaps);

// The .ldx of a run: beacon times in microseconds in the game's exponent form
// ("1.27033000000000000e+08") and <Details> with "Total Laps", "Fastest Time" and
// "Fastest Lap".
std::string motecLdx(const LapRun &run);

// An .ld file: `body` with the header written over its start (the file grows to the
// header's size when the body is shorter); the header's pointers stay inside the file.
std::string motecLd(const LdFields &fields, std::string body);

// "1:47.312".
std::string lapTimeText(int ms);

// The laps' JSON form that an upload carries along: {"laps":..,"best_ms":..,"best_lap":..,
// "times_ms":[..]}.
std::string lapFiguresJson(const LapRun &run);

} // namespace gendata
