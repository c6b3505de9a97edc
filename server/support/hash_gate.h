// Bounds the password hashes that run at once. Each argon2id hash takes its whole memory
// cost for a while; a burst of logins must neither exhaust the memory nor hold every
// request thread. A few callers may wait a bounded time for a free slot; the rest are
// turned away at once, and so is a waiter whose time runs out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

namespace service {

class HashGate {
public:
    // The default number of slots: the machine's cores.
    static std::size_t defaultSlots();

    HashGate(std::size_t slots, std::size_t maxWaiting, std::chrono::milliseconds maxWait);

    // Holds one slot until it is destroyed.
    class Pass {
    public:
        explicit Pass(HashGate *gate) : gate_(gate) {}
        Pass(Pass &&other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
        Pass &operator=(Pass &&) = delete;
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;
        ~Pass();

    private:
        HashGate *gate_;
    };

    // A slot, or nothing when the service is too busy to hash now.
    std::optional<Pass> enter();

private:
    void leave();

    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t free_;
    std::size_t waiting_ = 0;
    const std::size_t maxWaiting_;
    const std::chrono::milliseconds maxWait_;
};

} // namespace service
