/*
 * Lends connections out under one mutex: acquire() takes the most recently returned idle one, else
 * opens a new one, else waits, and a Lease hands its connection to release() when it is destroyed.
 * Idle, leased and opening connections plus unopened_ add up to the pool's size. A Lease refers to
 * its pool, so the pool must outlive it.
 */
#include "db/connection_pool.h"

namespace service {

ConnectionPool::Lease::Lease(ConnectionPool &pool, std::unique_ptr<Connection> connection)
    : pool_(pool), connection_(std::move(connection))
{
}

ConnectionPool::Lease::~Lease()
{
    pool_.release(std::move(connection_));
}

ConnectionPool::ConnectionPool(Opener open, std::size_t size)
    : open_(std::move(open)), unopened_(size == 0 ? 1 : size)
{
}

ConnectionPool::Lease ConnectionPool::acquire()
{
    std::unique_lock lock(mutex_);
    if (idle_.empty() && unopened_ == 0) {
        const auto start = std::chrono::steady_clock::now();
        available_.wait(lock, [this] { return !idle_.empty() || unopened_ > 0; });
        const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        waits_.fetch_add(1, std::memory_order_relaxed);
        waitedMicroseconds_.fetch_add(static_cast<std::uint64_t>(waited.count()),
                                      std::memory_order_relaxed);
    }
    if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }
    // The slot is claimed before unlocking, so others cannot exceed the size while open_() runs
    // without the mutex.
    --unopened_;
    lock.unlock();
    try {
        return Lease(*this, open_());
    } catch (...) {
        // A failed opening gives its slot back and wakes a waiter, which may then try itself.
        std::lock_guard relock(mutex_);
        ++unopened_;
        available_.notify_one();
        throw;
    }
}

double ConnectionPool::waitSeconds() const
{
    return static_cast<double>(waitedMicroseconds_.load(std::memory_order_relaxed)) / 1e6;
}

void ConnectionPool::release(std::unique_ptr<Connection> connection)
{
    {
        std::lock_guard lock(mutex_);
        if (connection->usable()) {
            idle_.push_back(std::move(connection));
        } else {
            ++unopened_;
        }
    }
    available_.notify_one();
}

} // namespace service
