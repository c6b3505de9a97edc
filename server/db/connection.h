// One connection to the service's database: SQLite (a file) or PostgreSQL (a server).
// The stores speak to this interface only; what differs between the engines (how a
// write transaction starts, how writers are kept apart, placeholders) lives in the two
// backends.
#pragma once

#include "db/statement.h"

#include <cstdint>
#include <string_view>

namespace service {

enum class Engine { Sqlite, Postgres };

class Connection {
public:
    virtual ~Connection() = default;

    virtual Engine engine() const = 0;
    virtual Statement prepare(std::string_view sql) = 0;
    // Runs SQL without parameters (schema only); may hold several statements.
    virtual void exec(const char *sql) = 0;
    // The identifier the last INSERT on this connection made.
    virtual std::int64_t lastInsertId() = 0;
    // The rows the last INSERT, UPDATE or DELETE touched.
    virtual int changes() const = 0;

    // Starts a write transaction. On PostgreSQL it reads at READ COMMITTED: each
    // statement sees what was committed before it began, so a statement after
    // lockKey() sees every write of the transactions that held the key before.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Inside a transaction: waits until no other transaction holds the same key, and
    // holds it until this one ends.
    virtual void lockKey(std::string_view key) = 0;
    // False once the connection is lost; the pool then drops it.
    virtual bool usable() const = 0;
};

} // namespace service
