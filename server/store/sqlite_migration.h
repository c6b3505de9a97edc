// Moves a service from an SQLite data folder to a PostgreSQL database: every table,
// with its identifiers, and every MoTeC log that can still be downloaded, into chunks.
// The target must hold no accounts yet; everything is written in one transaction, so a
// failed migration leaves the target as it was.
#pragma once

#include "db/connection.h"

#include <filesystem>
#include <map>
#include <string>

namespace service {

// The rows copied, by table.
using MigrationCounts = std::map<std::string, std::int64_t>;

MigrationCounts migrateSqliteToPostgres(const std::filesystem::path &dataDir, Connection &target);

} // namespace service
