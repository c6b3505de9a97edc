// A fixed set of database connections shared by the request threads, opened as they are
// first needed. A request leases one connection for as long as it needs it; a lost
// connection is dropped when it comes back and a fresh one is opened in its place.
#pragma once

#include "db/connection.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace service {

class ConnectionPool {
public:
    using Opener = std::function<std::unique_ptr<Connection>()>;

    class Lease {
    public:
        Lease(ConnectionPool &pool, std::unique_ptr<Connection> connection);
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        Connection &operator*() { return *connection_; }
        Connection *operator->() { return connection_.get(); }

    private:
        ConnectionPool &pool_;
        std::unique_ptr<Connection> connection_;
    };

    ConnectionPool(Opener open, std::size_t size);

    Lease acquire();

    // How often, and how long in all, acquire() had to wait for a connection.
    std::uint64_t waits() const { return waits_.load(std::memory_order_relaxed); }
    double waitSeconds() const;

private:
    void release(std::unique_ptr<Connection> connection);

    Opener open_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t unopened_;
    std::atomic<std::uint64_t> waits_{0};
    std::atomic<std::uint64_t> waitedMicroseconds_{0};
};

} // namespace service
