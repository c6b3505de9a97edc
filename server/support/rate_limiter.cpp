/*
 * Decides whether an address may make another attempt. Buckets are refilled by calculation when
 * they are looked at, so no timer runs. allow() does its table work under one mutex, which also
 * covers its call to forgetRefilled.
 */
#include "support/rate_limiter.h"

#include <algorithm>

namespace service {

RateLimiter::RateLimiter(std::size_t count, std::chrono::seconds window, std::size_t maxAddresses)
    : capacity_(static_cast<double>(std::max<std::size_t>(1, count))),
      perSecond_(capacity_ / static_cast<double>(std::max<std::int64_t>(1, window.count()))),
      maxAddresses_(std::max<std::size_t>(1, maxAddresses))
{
}

// With a count of 10 and a window of 60 seconds, an empty bucket holds 5 tokens after 30 seconds
// and stops at 10.
double RateLimiter::refilled(const Bucket &bucket, Clock::time_point now) const
{
    const double seconds = std::chrono::duration<double>(now - bucket.updated).count();
    return std::min(capacity_, bucket.tokens + seconds * perSecond_);
}

// A full bucket equals a new one, so forgetting it changes no later answer.
void RateLimiter::forgetRefilled(Clock::time_point now)
{
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        it = refilled(it->second, now) >= capacity_ ? buckets_.erase(it) : std::next(it);
    }
}

bool RateLimiter::allow(const std::string &address)
{
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    auto found = buckets_.find(address);
    if (found == buckets_.end()) {
        if (buckets_.size() >= maxAddresses_) {
            forgetRefilled(now);
            if (buckets_.size() >= maxAddresses_) {
                return false;
            }
        }
        found = buckets_.emplace(address, Bucket{capacity_, now}).first;
    }
    Bucket &bucket = found->second;
    bucket.tokens = refilled(bucket, now);
    bucket.updated = now;
    if (bucket.tokens < 1.0) {
        return false;
    }
    bucket.tokens -= 1.0;
    return true;
}

} // namespace service
