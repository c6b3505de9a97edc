// One connection to the service's SQLite database, opened in WAL mode with full
// synchronisation, so that every committed transaction survives a killed process.
#pragma once

#include "db/sqlite_statement.h"

#include <filesystem>
#include <string_view>

struct sqlite3;

namespace service {

class SqliteConnection {
public:
    explicit SqliteConnection(const std::filesystem::path &file);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    SqliteStatement prepare(std::string_view sql);
    // Runs SQL without parameters (schema and pragmas only).
    void exec(const char *sql);
    std::int64_t lastInsertId() const;
    int changes() const;

private:
    sqlite3 *db_ = nullptr;
};

} // namespace service
