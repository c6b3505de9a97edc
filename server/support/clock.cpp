#include "support/clock.h"

#include <chrono>
#include <ctime>

namespace service {

namespace {

std::string format(std::int64_t seconds, const char *pattern)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, pattern, &parts);
    return std::string(buffer, n);
}

} // namespace

std::int64_t Clock::now() const
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(since).count() + offset_;
}

std::string Clock::isoUtc(std::int64_t seconds)
{
    return format(seconds, "%Y-%m-%dT%H:%M:%SZ");
}

std::string Clock::readableUtc(std::int64_t seconds)
{
    return format(seconds, "%Y-%m-%d %H:%M:%S UTC");
}

} // namespace service
