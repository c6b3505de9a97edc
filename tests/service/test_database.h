// The engine the service under test keeps its data in. The PostgreSQL runs of the tests
// get TUNESHELF_TEST_PG_STATE, the state folder of pg_cluster.sh, which names the
// throwaway cluster; every data folder of a test then stands for a database of its own
// in that cluster.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace servicetest {

bool onPostgres();
// Why the PostgreSQL tests cannot run here; empty when they can.
std::string postgresUnavailable();
// The connection string of the database that belongs to the data folder; made on
// first use.
std::string databaseFor(const std::filesystem::path &dataDir);
void dropDatabaseFor(const std::filesystem::path &dataDir);
// The first column of a query over the service's data: the SQLite file in the data
// folder, or the folder's database. Values come as text (SQLite blobs as their bytes).
std::vector<std::string> queryColumn(const std::filesystem::path &dataDir, const std::string &sql,
                                     const std::vector<std::string> &parameters = {});

// Runs one statement that changes the service's data (the service stopped, on SQLite).
void changeData(const std::filesystem::path &dataDir, const std::string &sql);

} // namespace servicetest
