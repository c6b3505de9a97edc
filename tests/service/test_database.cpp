/*
 * Lets tests read and change the service's data behind its back, on SQLite or PostgreSQL as the
 * environment decides at each call. On PostgreSQL a hash of the data folder's path names the
 * database, so the functions agree on it without sharing state. databaseFor must come before
 * queryColumn and changeData there, since those two connect without creating the database. On
 * SQLite both open the existing file in the folder and never create it. Each call opens its own
 * connection and closes it before returning, and failures arrive as std::runtime_error.
 */
#include "test_database.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace servicetest {

namespace {

// An unset and an empty variable both give an empty path, which onPostgres takes to mean SQLite.
std::filesystem::path stateFolder()
{
    const char *state = std::getenv("TUNESHELF_TEST_PG_STATE");
    return state && *state ? std::filesystem::path(state) : std::filesystem::path();
}

std::string firstLineOf(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string adminUrl()
{
    // A missing file reads as an empty line, so the exception can carry the reason found by
    // postgresUnavailable.
    std::string url = firstLineOf(stateFolder() / "url");
    if (url.empty()) {
        throw std::runtime_error("the test cluster is not running: " + postgresUnavailable());
    }
    return url;
}

// The path is hashed as spelled: "/a/b" and "/a/./b" give different databases, so callers must
// pass the same form each time. The result holds only lower-case letters, digits and an
// underscore, so it can go into SQL unquoted.
std::string databaseName(const std::filesystem::path &dataDir)
{
    // FNV-1a of the folder's path: each test's folder is unique, so is its database.
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : dataDir.string()) {
        // Without the cast, a byte above 127 could be sign-extended and flip the upper bits of the
        // hash as well.
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    // "ts_" and 16 hex digits make 19 characters, 20 with the terminator.
    char name[24];
    std::snprintf(name, sizeof name, "ts_%016llx", static_cast<unsigned long long>(hash));
    return name;
}

struct PgDeleter {
    void operator()(PGconn *connection) const { PQfinish(connection); }
};
using PgHandle = std::unique_ptr<PGconn, PgDeleter>;

PgHandle connect(const std::string &url)
{
    // libpq returns an object even for a failed connection. The handle owns it before the status
    // check, so the throw closes it too, after its message has been copied.
    PgHandle connection(PQconnectdb(url.c_str()));
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        throw std::runtime_error(std::string("cannot connect to the test cluster: ") +
                                 PQerrorMessage(connection.get()));
    }
    return connection;
}

std::vector<std::string> pgColumn(PGconn *connection, const std::string &sql,
                                  const std::vector<std::string> &parameters)
{
    // These are pointers into `parameters`, which has to stay unchanged until the query has run.
    std::vector<const char *> values;
    for (const auto &parameter : parameters) {
        values.push_back(parameter.c_str());
    }
    PGresult *result = PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()),
                                    nullptr, values.data(), nullptr, nullptr, 0);
    const auto status = PQresultStatus(result);
    // A statement without a result set reports PGRES_COMMAND_OK and has no rows, so CREATE or DROP
    // passes through here and yields an empty column.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // The message belongs to the result and must be copied before PQclear frees it.
        const std::string message = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error("test query failed: " + message);
    }
    std::vector<std::string> column;
    for (int row = 0; row < PQntuples(result); ++row) {
        // The explicit length keeps the value whole; an SQL NULL has length 0 and becomes an empty
        // string.
        column.emplace_back(PQgetvalue(result, row, 0),
                            static_cast<std::size_t>(PQgetlength(result, row, 0)));
    }
    PQclear(result);
    return column;
}

std::string urlOf(const std::string &database)
{
    const std::string admin = adminUrl();
    return admin.substr(0, admin.rfind('/') + 1) + database;
}

} // namespace

bool onPostgres()
{
    return !stateFolder().empty();
}

std::string postgresUnavailable()
{
    if (!onPostgres()) {
        return "the tests run on SQLite";
    }
    const auto folder = stateFolder();
    // Checked before "url", so a recorded reason wins even when both files exist.
    if (std::filesystem::exists(folder / "unavailable")) {
        return firstLineOf(folder / "unavailable");
    }
    if (!std::filesystem::exists(folder / "url")) {
        return "the test cluster was not started (run the test with its fixture)";
    }
    return "";
}

std::string databaseFor(const std::filesystem::path &dataDir)
{
    const std::string name = databaseName(dataDir);
    const PgHandle admin = connect(adminUrl());
    // PostgreSQL has no CREATE DATABASE IF NOT EXISTS, hence the lookup. A database name cannot be
    // a bound parameter in CREATE, so it is concatenated.
    if (pgColumn(admin.get(), "SELECT 1 FROM pg_database WHERE datname = $1", {name}).empty()) {
        pgColumn(admin.get(), "CREATE DATABASE " + name, {});
    }
    return urlOf(name);
}

void dropDatabaseFor(const std::filesystem::path &dataDir)
{
    const PgHandle admin = connect(adminUrl());
    // FORCE ends sessions that are still connected, which would otherwise make the drop fail.
    pgColumn(admin.get(), "DROP DATABASE IF EXISTS " + databaseName(dataDir) + " WITH (FORCE)", {});
}

std::vector<std::string> queryColumn(const std::filesystem::path &dataDir, const std::string &sql,
                                     const std::vector<std::string> &parameters)
{
    if (onPostgres()) {
        const PgHandle connection = connect(urlOf(databaseName(dataDir)));
        return pgColumn(connection.get(), sql, parameters);
    }
    const auto file = dataDir / "tuneshelf.sqlite3";
    sqlite3 *handle = nullptr;
    // A missing file shows up at the prepare: `statement` stays null, both loops are skipped and
    // the throw at the end reports it.
    sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr);
    for (std::size_t i = 0; statement && i < parameters.size(); ++i) {
        // SQLite counts parameters from 1, so parameters[0] is bound at index 1.
        sqlite3_bind_text(statement, static_cast<int>(i + 1), parameters[i].c_str(), -1,
                          SQLITE_TRANSIENT);
    }
    std::vector<std::string> values;
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        // The blob pointer is null for NULL and for an empty blob, and it lasts only until the
        // next step, so each value is copied at once.
        const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, 0));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
        values.push_back(data ? std::string(data, size) : std::string());
    }
    // Noted before the statement is finalized, so that both handles are released before the throw.
    const bool failed = !statement;
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    if (failed) {
        throw std::runtime_error("test query failed: " + sql);
    }
    return values;
}

void changeData(const std::filesystem::path &dataDir, const std::string &sql)
{
    if (onPostgres()) {
        const PgHandle connection = connect(urlOf(databaseName(dataDir)));
        pgColumn(connection.get(), sql, {});
        return;
    }
    const auto file = dataDir / "tuneshelf.sqlite3";
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    char *error = nullptr;
    const int result = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error);
    // Copied first, because sqlite3_free releases the text; `error` stays null when the statement
    // succeeds.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(handle);
    if (result != SQLITE_OK) {
        throw std::runtime_error("test statement failed: " + sql + ": " + message);
    }
}

} // namespace servicetest
