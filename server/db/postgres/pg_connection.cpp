/*
 * Implements the connection on libpq. SQL text passes through statementName(), which prepares it
 * on the server once per connection and remembers its name; execute() then runs it by that name,
 * while exec() sends plain SQL directly. Both turn a failed result into a DbError through error(),
 * which sorts it by its SQLSTATE.
 */
#include "db/postgres/pg_connection.h"

#include "db/postgres/pg_sql.h"
#include "db/postgres/pg_statement.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>

namespace service {

namespace {

void ignoreNotice(void *, const char *) {}

DbError::Kind kindOf(const char *sqlState)
{
    if (!sqlState) {
        return DbError::Kind::Other;
    }
    // Class 23 holds the integrity violations, for example 23505 for a duplicate key.
    if (std::strncmp(sqlState, "23", 2) == 0) {
        return DbError::Kind::Constraint;
    }
    // A serialization failure and a detected deadlock: in both the server has aborted the
    // transaction, and running it again may succeed.
    if (std::strcmp(sqlState, "40001") == 0 || std::strcmp(sqlState, "40P01") == 0) {
        return DbError::Kind::Serialization;
    }
    return DbError::Kind::Other;
}

} // namespace

void PgResultFree::operator()(pg_result *result) const
{
    PQclear(result);
}

PgConnection::PgConnection(const std::string &conninfo) : conn_(PQconnectdb(conninfo.c_str()))
{
    if (!conn_) {
        throw DbError(DbError::Kind::Other, "postgresql: out of memory");
    }
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message is copied before PQfinish() frees the memory it lies in. The connection is
        // closed here because a constructor that throws runs no destructor.
        std::string message = PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        throw DbError(DbError::Kind::Other, "postgresql: cannot connect: " + message);
    }
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    exec("SET application_name = 'tuneshelf-server'");
}

PgConnection::~PgConnection()
{
    PQfinish(conn_);
}

// Without a result there is no SQLSTATE, so the text comes from the connection and the kind is
// Other.
DbError PgConnection::error(const pg_result *result) const
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn_);
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    return DbError(kindOf(state),
                   "postgresql error " + std::string(state ? state : "") + ": " + message);
}

const std::string &PgConnection::statementName(std::string_view sql)
{
    const std::string key(sql);
    if (const auto found = names_.find(key); found != names_.end()) {
        return found->second;
    }
    // Names count up from s1. A failed preparation stores nothing, so the next new statement takes
    // the same name.
    const std::string name = "s" + std::to_string(names_.size() + 1);
    const std::string translated = toDollarPlaceholders(sql);
    PgResult result(PQprepare(conn_, name.c_str(), translated.c_str(), 0, nullptr));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        throw error(result.get());
    }
    return names_.emplace(key, name).first->second;
}

Statement PgConnection::prepare(std::string_view sql)
{
    return Statement(std::make_unique<PgStatement>(*this, statementName(sql)));
}

PgResult PgConnection::execute(const std::string &name, int count, const char *const *values,
                               const int *lengths, const int *formats)
{
    PgResult result(PQexecPrepared(conn_, name.c_str(), count, values, lengths, formats, 0));
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw error(result.get());
    }
    // For a command that reports no row count this is an empty string; from_chars then leaves
    // changes_ at the 0 set before it.
    const char *touched = PQcmdTuples(result.get());
    changes_ = 0;
    std::from_chars(touched, touched + std::strlen(touched), changes_);
    return result;
}

void PgConnection::exec(const char *sql)
{
    PgResult result(PQexec(conn_, sql));
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw error(result.get());
    }
}

// lastval() gives the value a sequence last produced in this session, so inserts on other
// connections do not affect it.
std::int64_t PgConnection::lastInsertId()
{
    auto query = prepare("SELECT lastval()");
    if (!query.step()) {
        throw DbError(DbError::Kind::Other, "postgresql: no last insert id");
    }
    return query.integer(0);
}

void PgConnection::begin()
{
    exec("BEGIN ISOLATION LEVEL READ COMMITTED");
}

void PgConnection::commit()
{
    exec("COMMIT");
}

void PgConnection::rollback()
{
    exec("ROLLBACK");
}

// The key is hashed to the 64-bit number that advisory locks take; two keys with the same hash
// would merely wait for each other. The server releases the lock at commit or rollback, so there
// is no unlocking call.
void PgConnection::lockKey(std::string_view key)
{
    prepare("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))").bind(1, key).run();
}

bool PgConnection::usable() const
{
    // A connection still inside a transaction, open or failed, counts as unusable too, so the pool
    // does not pass it on to the next request.
    return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

} // namespace service
