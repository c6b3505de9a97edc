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
    available_.wait(lock, [this] { return !idle_.empty() || unopened_ > 0; });
    if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }
    --unopened_;
    lock.unlock();
    try {
        return Lease(*this, open_());
    } catch (...) {
        std::lock_guard relock(mutex_);
        ++unopened_;
        available_.notify_one();
        throw;
    }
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
