#include "db/transaction.h"

#include "db/db_error.h"

namespace service {

Transaction::Transaction(Connection &connection) : connection_(connection)
{
    connection_.begin();
}

Transaction::~Transaction()
{
    if (!done_) {
        try {
            connection_.rollback();
        } catch (const std::exception &) {
            // The transaction is already gone (the engine rolled back itself, or the
            // connection was lost; the pool then drops it).
        }
    }
}

void Transaction::lock(std::string_view key)
{
    connection_.lockKey(key);
}

void Transaction::commit()
{
    connection_.commit();
    done_ = true;
}

} // namespace service
