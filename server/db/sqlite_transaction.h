// A write transaction on one connection.
#pragma once

#include "db/sqlite_connection.h"

namespace service {

// BEGIN IMMEDIATE ... COMMIT; rolls back when left without commit().
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection &connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();

private:
    SqliteConnection &connection_;
    bool done_ = false;
};

} // namespace service
