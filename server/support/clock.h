// The service's notion of "now", in whole seconds since 1970 (UTC). An offset can shift
// it, so that expiry can be exercised without waiting for it.
#pragma once

#include <cstdint>
#include <string>

namespace service {

class Clock {
public:
    explicit Clock(std::int64_t offsetSeconds = 0) : offset_(offsetSeconds) {}

    std::int64_t now() const;

    // "2024-06-12T18:40:53Z"
    static std::string isoUtc(std::int64_t seconds);
    // "2024-06-12 18:40:53 UTC"
    static std::string readableUtc(std::int64_t seconds);

private:
    std::int64_t offset_;
};

} // namespace service
