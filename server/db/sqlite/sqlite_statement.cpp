/*
 * Runs one SQLite statement behind the engine-neutral interface: prepared on construction, bound,
 * stepped row by row, finalized on destruction. Rows are not collected here; the column readers
 * ask SQLite for the current row, so they are meant for use after step() has returned true.
 * Failures leave as the DbError that sqliteError() builds.
 */
#include "db/sqlite/sqlite_statement.h"

#include <sqlite3.h>

namespace service {

DbError sqliteError(int code, const std::string &message)
{
    // The low byte of an extended code is its primary code: 2067, a UNIQUE violation, gives 19,
    // which is SQLITE_CONSTRAINT. The message keeps the full code.
    const int primary = code & 0xff;
    const DbError::Kind kind = primary == SQLITE_CONSTRAINT ? DbError::Kind::Constraint
                               : primary == SQLITE_BUSY     ? DbError::Kind::Serialization
                                                            : DbError::Kind::Other;
    return DbError(kind, "sqlite error " + std::to_string(code) + ": " + message);
}

SqliteStatement::SqliteStatement(sqlite3 *db, std::string_view sql) : db_(db)
{
    // The length is passed because a string_view need not end in a zero byte.
    check(sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(stmt_);
}

void SqliteStatement::check(int rc) const
{
    if (rc != SQLITE_OK) {
        throw sqliteError(rc, sqlite3_errmsg(db_));
    }
}

void SqliteStatement::bindText(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's buffer may be
    // gone by the time of step().
    check(
        sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void SqliteStatement::bindInteger(int index, std::int64_t value)
{
    check(sqlite3_bind_int64(stmt_, index, value));
}

void SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(stmt_, index));
}

void SqliteStatement::bindBlob(int index, const void *data, std::size_t size)
{
    check(sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT));
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    // Callers should stop here: one more sqlite3_step() would reset the statement and run it
    // again.
    if (rc == SQLITE_DONE) {
        return false;
    }
    throw sqliteError(rc, sqlite3_errmsg(db_));
}

std::string SqliteStatement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    // Asked for after the text, because fetching the text may convert the value, and the size must
    // be that of the converted form.
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::string SqliteStatement::blob(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both come back
    // empty.
    return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

} // namespace service
