// The tables of the service's database, on either engine.
#pragma once

#include "db/connection.h"

namespace service {

// Brings the database to the newest schema: creates what is missing and runs every
// upgrade step it has not had yet. Runs under a lock that every instance of the service
// takes, so that instances starting together apply each step once.
void applySchema(Connection &connection);

} // namespace service
