#include "support/clock.h"

#include <chrono>
#include <ctime>

namespace service {

namespace {

std::tm utcParts(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    return parts;
}

// Room for either text below; each pattern is a literal at its call, where the compiler
// checks it.
constexpr std::size_t formattedBytes = 64;

} // namespace

std::int64_t Clock::now() const
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(since).count() + offset_;
}

std::string Clock::isoUtc(std::int64_t seconds)
{
    const std::tm parts = utcParts(seconds);
    char buffer[formattedBytes];
    return std::string(buffer, std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts));
}

std::string Clock::readableUtc(std::int64_t seconds)
{
    const std::tm parts = utcParts(seconds);
    char buffer[formattedBytes];
    return std::string(buffer,
                       std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S UTC", &parts));
}

} // namespace service
