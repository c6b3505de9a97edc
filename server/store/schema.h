// The tables of the service's database.
#pragma once

#include "db/sqlite_connection.h"

namespace service {

// Creates every table and index that does not exist yet. Safe to run on every start.
void applySchema(SqliteConnection &connection);

} // namespace service
