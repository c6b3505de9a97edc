// The lap figures that an uploaded MoTeC log may carry, in the program's JSON form:
//   {"laps":12,"best_ms":107312,"best_lap":7,"times_ms":[109870,108020,...]}
// Checked strictly before they are kept: exactly these four members once each, whole
// numbers, at most `laps` lap times of 1 ms to a day, "best_lap" a lap of the log and
// "best_ms" and "best_lap" both 0 or both set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace service {

class LapFigures {
public:
    static constexpr std::size_t maxBytes = 32 * 1024;
    static constexpr std::int64_t maxLaps = 2000;
    static constexpr std::int64_t maxLapMs = 24LL * 60 * 60 * 1000;

    // The figures written anew in the form above (compact, members in that order), or
    // nothing and the reason in `problem`.
    static std::optional<std::string> canonical(std::string_view text, std::string &problem);
};

} // namespace service
