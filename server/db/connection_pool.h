// A fixed set of database connections shared by the request threads. A request leases
// one connection for its whole duration; SQLite's WAL mode lets readers run beside the
// one writer, and writers wait for each other through the busy timeout.
#pragma once

#include "db/sqlite_connection.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace service {

class ConnectionPool {
public:
    class Lease {
    public:
        Lease(ConnectionPool &pool, std::unique_ptr<SqliteConnection> connection);
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        SqliteConnection &operator*() { return *connection_; }
        SqliteConnection *operator->() { return connection_.get(); }

    private:
        ConnectionPool &pool_;
        std::unique_ptr<SqliteConnection> connection_;
    };

    ConnectionPool(std::filesystem::path file, std::size_t size);

    Lease acquire();

private:
    void release(std::unique_ptr<SqliteConnection> connection);

    std::filesystem::path file_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<SqliteConnection>> idle_;
    std::size_t unopened_;
};

} // namespace service
