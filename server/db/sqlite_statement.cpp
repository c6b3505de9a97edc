/*
 * Wraps one SQLite statement from preparation to finalizing, reporting failures as SqliteError.
 * The bind methods return the statement itself, so calls can be chained before step() or run().
 * The column readers ask SQLite for the current row and are meant for use after step() has
 * returned true.
 */
#include "db/sqlite_statement.h"

#include "db/sqlite_error.h"

#include <sqlite3.h>

namespace service {

SqliteStatement::SqliteStatement(sqlite3 *db, std::string_view sql) : db_(db)
{
    const int rc =
        sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    // When preparation fails, SQLite leaves stmt_ null, so throwing from the constructor leaves
    // nothing to finalize.
    if (rc != SQLITE_OK) {
        throw SqliteError(rc, sqlite3_errmsg(db_));
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(stmt_);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : db_(other.db_), stmt_(other.stmt_)
{
    // Ownership moves to the new object; the old one then finalizes a null pointer, which SQLite
    // ignores.
    other.stmt_ = nullptr;
}

SqliteStatement &SqliteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT has SQLite copy the text at once, so a temporary string may be bound.
    const int rc =
        sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) {
        throw SqliteError(rc, sqlite3_errmsg(db_));
    }
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, std::int64_t value)
{
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) {
        throw SqliteError(rc, sqlite3_errmsg(db_));
    }
    return *this;
}

SqliteStatement &SqliteStatement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) {
        throw SqliteError(rc, sqlite3_errmsg(db_));
    }
    return *this;
}

SqliteStatement &SqliteStatement::bindBlob(int index, const void *data, std::size_t size)
{
    // A null data pointer binds SQL NULL, not an empty blob.
    const int rc = sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) {
        throw SqliteError(rc, sqlite3_errmsg(db_));
    }
    return *this;
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    throw SqliteError(rc, sqlite3_errmsg(db_));
}

void SqliteStatement::run()
{
    // Any rows are stepped over and dropped, and a failing step leaves the loop by its exception.
    while (step()) {
    }
}

std::string SqliteStatement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    // The order matters: sqlite3_column_text() may convert the value, and the size has to be that
    // of the UTF-8 text.
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::optional<std::string> SqliteStatement::optionalText(int column) const
{
    // The type is asked for before text(), since SQLite leaves it undefined after a conversion.
    // This keeps NULL apart from an empty string.
    if (isNull(column)) {
        return std::nullopt;
    }
    return text(column);
}

std::int64_t SqliteStatement::integer(int column) const
{
    // SQLite converts as needed: NULL reads as 0, so a caller to whom that matters asks isNull().
    return sqlite3_column_int64(stmt_, column);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

} // namespace service
