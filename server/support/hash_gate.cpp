/*
 * Counts free slots under one mutex: enter() takes a slot and hands out a Pass, whose destruction
 * returns it through leave() and wakes one waiter. A Pass holds a bare pointer, so the gate must
 * outlive it.
 */
#include "support/hash_gate.h"

#include <algorithm>
#include <thread>

namespace service {

std::size_t HashGate::defaultSlots()
{
    // hardware_concurrency() may return 0 when the number is not known.
    return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

HashGate::HashGate(std::size_t slots, std::size_t maxWaiting, std::chrono::milliseconds maxWait)
    : free_(std::max<std::size_t>(1, slots)), maxWaiting_(maxWaiting), maxWait_(maxWait)
{
}

HashGate::Pass::~Pass()
{
    if (gate_) {
        gate_->leave();
    }
}

std::optional<HashGate::Pass> HashGate::enter()
{
    std::unique_lock lock(mutex_);
    if (free_ > 0 && waiting_ == 0) {
        --free_;
        return Pass(this);
    }
    if (waiting_ >= maxWaiting_) {
        return std::nullopt;
    }
    ++waiting_;
    // The condition is tested again after each wake-up and once more at the timeout, so a slot
    // freed at the last moment still counts.
    const bool got = freed_.wait_for(lock, maxWait_, [this] { return free_ > 0; });
    --waiting_;
    if (!got) {
        return std::nullopt;
    }
    --free_;
    return Pass(this);
}

void HashGate::leave()
{
    {
        std::lock_guard lock(mutex_);
        ++free_;
    }
    freed_.notify_one();
}

} // namespace service
