#include "db/sqlite/sqlite_connection.h"

#include "db/sqlite/sqlite_statement.h"

#include <sqlite3.h>

namespace service {

SqliteConnection::SqliteConnection(const std::filesystem::path &file)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle, which holds the message and must be closed, so
        // the text is copied first.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "cannot open database";
        sqlite3_close(db_);
        db_ = nullptr;
        throw sqliteError(rc, message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 10000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    // SQLite keeps this setting per connection, so it has to be turned on at each open.
    exec("PRAGMA foreign_keys=ON");
}

SqliteConnection::~SqliteConnection()
{
    // If statements are still alive, SQLite delays the real close until the last one is finalized.
    sqlite3_close_v2(db_);
}

Statement SqliteConnection::prepare(std::string_view sql)
{
    return Statement(std::make_unique<SqliteStatement>(db_, sql));
}

void SqliteConnection::exec(const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw sqliteError(rc, message);
    }
}

std::int64_t SqliteConnection::lastInsertId()
{
    return sqlite3_last_insert_rowid(db_);
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(db_);
}

void SqliteConnection::begin()
{
    exec("BEGIN IMMEDIATE");
}

void SqliteConnection::commit()
{
    exec("COMMIT");
}

void SqliteConnection::rollback()
{
    exec("ROLLBACK");
}

} // namespace service
