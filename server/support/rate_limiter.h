// A token bucket per client address: each address may make `count` attempts at once,
// and earns them back evenly over `window`. The table of addresses is bounded; when it is
// full, addresses whose bucket has refilled are forgotten first, and a new address that
// still finds no room is refused.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace service {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(std::size_t count, std::chrono::seconds window, std::size_t maxAddresses = 100000);

    // Takes one attempt from the address's bucket; false when it is empty.
    bool allow(const std::string &address);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point updated;
    };
    double refilled(const Bucket &bucket, Clock::time_point now) const;
    void forgetRefilled(Clock::time_point now);

    const double capacity_;
    const double perSecond_;
    const std::size_t maxAddresses_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace service
