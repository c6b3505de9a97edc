// One connection to a PostgreSQL server through libpq. Every statement is prepared once
// per connection (by its SQL) and then only executed. Write transactions run at the
// READ COMMITTED; lockKey() is a transaction-scoped advisory lock, which every instance
// of the service sharing the database sees.
#pragma once

#include "db/connection.h"
#include "db/db_error.h"
#include "db/postgres/pg_executor.h"

#include <memory>
#include <string>
#include <unordered_map>

struct pg_conn;
struct pg_result;

namespace service {

class PgConnection : public Connection, public PgExecutor {
public:
    // `conninfo` is a libpq connection string: "postgresql://user@host:port/db" or
    // "host=... dbname=...".
    explicit PgConnection(const std::string &conninfo);
    ~PgConnection() override;
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    Engine engine() const override { return Engine::Postgres; }
    Statement prepare(std::string_view sql) override;
    void exec(const char *sql) override;
    std::int64_t lastInsertId() override;
    int changes() const override { return changes_; }
    void begin() override;
    void commit() override;
    void rollback() override;
    void lockKey(std::string_view key) override;
    bool usable() const override;

    // Runs a prepared statement; throws DbError on failure. Used by PgStatement.
    PgResult execute(const std::string &name, int count, const char *const *values,
                     const int *lengths, const int *formats) override;

private:
    const std::string &statementName(std::string_view sql);
    DbError error(const pg_result *result) const;

    pg_conn *conn_ = nullptr;
    std::unordered_map<std::string, std::string> names_;
    int changes_ = 0;
};

} // namespace service
