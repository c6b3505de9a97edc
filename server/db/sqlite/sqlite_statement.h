// One prepared SQLite statement.
#pragma once

#include "db/db_error.h"
#include "db/statement.h"

// Forward declarations keep sqlite3.h out of the code that includes this header.
struct sqlite3;
struct sqlite3_stmt;

namespace service {

// The DbError for an SQLite result code.
DbError sqliteError(int code, const std::string &message);

class SqliteStatement : public StatementBackend {
public:
    SqliteStatement(sqlite3 *db, std::string_view sql);
    ~SqliteStatement() override;
    // A copy would finalize the same sqlite3_stmt a second time.
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void bindText(int index, std::string_view text) override;
    void bindInteger(int index, std::int64_t value) override;
    void bindNull(int index) override;
    void bindBlob(int index, const void *data, std::size_t size) override;
    bool step() override;
    std::string text(int column) const override;
    std::string blob(int column) const override;
    std::int64_t integer(int column) const override;
    bool isNull(int column) const override;

private:
    // Accepts SQLITE_OK alone, so it does not suit sqlite3_step(), whose normal results are
    // SQLITE_ROW and SQLITE_DONE.
    void check(int rc) const;

    // Borrowed from the connection; used to prepare and to fetch error messages.
    sqlite3 *db_;
    // Owned; finalized by the destructor.
    sqlite3_stmt *stmt_ = nullptr;
};

} // namespace service
