#include "db/sqlite_transaction.h"

#include "db/sqlite_error.h"

namespace service {

SqliteTransaction::SqliteTransaction(SqliteConnection &connection) : connection_(connection)
{
    connection_.exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    if (!done_) {
        try {
            connection_.exec("ROLLBACK");
        } catch (const SqliteError &) {
            // The transaction is already gone (SQLite rolls back on some errors itself).
        }
    }
}

void SqliteTransaction::commit()
{
    connection_.exec("COMMIT");
    done_ = true;
}

} // namespace service
