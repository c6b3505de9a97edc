// One connection to the service's SQLite database, opened in WAL mode with full
// synchronisation, so that every committed transaction survives a killed process.
// Write transactions start with BEGIN IMMEDIATE: one writer at a time, the others wait
// through the busy timeout, so every write runs as if alone.
#pragma once

#include "db/connection.h"

#include <filesystem>

struct sqlite3;

namespace service {

class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(const std::filesystem::path &file);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    Engine engine() const override { return Engine::Sqlite; }
    Statement prepare(std::string_view sql) override;
    void exec(const char *sql) override;
    std::int64_t lastInsertId() override;
    int changes() const override;
    void begin() override;
    void commit() override;
    void rollback() override;
    // The write transaction already holds the database's one write lock.
    void lockKey(std::string_view) override {}
    bool usable() const override { return true; }

private:
    sqlite3 *db_ = nullptr;
};

} // namespace service
