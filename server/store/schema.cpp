#include "store/schema.h"

#include "db/sqlite_transaction.h"

#include <string>

namespace service {

namespace {

// Times are whole seconds since 1970 (UTC).
// Setups are keyed by owner and the client's identifier, since two users may publish
// the same file and so the same identifier.
// A friendship is stored once per pair of users, whoever asked; "state" is 0 while the
// request is open, 1 once accepted, 2 once declined or removed.
// A MoTeC upload names the setup it was sent with by owner and identifier, so that it
// stays attached when the owner publishes that setup again.
// A session ends after 180 days without a request (sessions.last_used_at).
// A setup's revision grows with every change of what the marketplace shows of it; its
// size_bytes (its texts' bytes) count against the owner's quota.
// A publication remembers when an owner first published an identifier, kept when the
// setup is taken offline, so that publishing it again keeps its place before later
// copies of the same file.
const char *const schemaSql = R"sql(
CREATE TABLE IF NOT EXISTS users(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    username TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions(
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    secret_hash BLOB NOT NULL UNIQUE,
    created_at INTEGER NOT NULL,
    last_used_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS setups(
    id INTEGER PRIMARY KEY,
    owner_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    setup_id TEXT NOT NULL,
    name TEXT NOT NULL,
    track TEXT NOT NULL,
    car TEXT NOT NULL,
    content TEXT NOT NULL,
    borrowing_policy TEXT NOT NULL DEFAULT 'nobody'
        CHECK(borrowing_policy IN ('nobody', 'friends', 'everyone')),
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    revision INTEGER NOT NULL DEFAULT 0,
    size_bytes INTEGER NOT NULL DEFAULT 0,
    UNIQUE(owner_id, setup_id)
);
CREATE INDEX IF NOT EXISTS setups_by_policy ON setups(borrowing_policy);
CREATE TABLE IF NOT EXISTS publications(
    id INTEGER PRIMARY KEY,
    owner_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    setup_id TEXT NOT NULL,
    first_published_at INTEGER NOT NULL,
    UNIQUE(owner_id, setup_id)
);
CREATE TABLE IF NOT EXISTS friendships(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    requester_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    addressee_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    state INTEGER NOT NULL CHECK(state IN (0, 1, 2)),
    last_change INTEGER NOT NULL,
    CHECK(requester_id <> addressee_id)
);
CREATE UNIQUE INDEX IF NOT EXISTS friendships_pair
    ON friendships(min(requester_id, addressee_id), max(requester_id, addressee_id));
CREATE INDEX IF NOT EXISTS friendships_by_addressee ON friendships(addressee_id);
CREATE TABLE IF NOT EXISTS motec_uploads(
    id INTEGER PRIMARY KEY,
    uploader_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    setup_owner_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    setup_id TEXT NOT NULL,
    original_name TEXT NOT NULL,
    stored_name TEXT NOT NULL UNIQUE,
    size INTEGER NOT NULL,
    uploaded_at INTEGER NOT NULL,
    file_present INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS motec_by_uploader ON motec_uploads(uploader_id);
CREATE INDEX IF NOT EXISTS motec_by_setup ON motec_uploads(setup_owner_id, setup_id);
CREATE TABLE IF NOT EXISTS versions(
    position INTEGER PRIMARY KEY,
    version TEXT NOT NULL,
    usable_until TEXT
);
)sql";

// Columns added since the first release: added to older databases on start, then filled.
struct AddedColumn {
    const char *table;
    const char *column;
    const char *definition;
    const char *fill;
};
const AddedColumn addedColumns[] = {
    {"sessions", "last_used_at", "INTEGER NOT NULL DEFAULT 0",
     "UPDATE sessions SET last_used_at = created_at"},
    {"setups", "revision", "INTEGER NOT NULL DEFAULT 0", nullptr},
    {"setups", "size_bytes", "INTEGER NOT NULL DEFAULT 0",
     "UPDATE setups SET size_bytes = length(CAST(content AS BLOB)) + length(CAST(name AS BLOB)) "
     "+ length(CAST(track AS BLOB)) + length(CAST(car AS BLOB))"},
};

// What needs the added columns, and the publications of setups published before them.
const char *const afterUpgradeSql = R"sql(
CREATE INDEX IF NOT EXISTS sessions_by_use ON sessions(last_used_at);
INSERT INTO publications(owner_id, setup_id, first_published_at)
    SELECT s.owner_id, s.setup_id, s.created_at FROM setups s
    WHERE NOT EXISTS (SELECT 1 FROM publications p
                      WHERE p.owner_id = s.owner_id AND p.setup_id = s.setup_id)
    ORDER BY s.created_at, s.id;
)sql";

bool hasColumn(SqliteConnection &connection, const char *table, const char *column)
{
    auto query = connection.prepare("SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    query.bind(1, table).bind(2, column);
    return query.step();
}

} // namespace

void applySchema(SqliteConnection &connection)
{
    SqliteTransaction transaction(connection);
    connection.exec(schemaSql);
    for (const auto &added : addedColumns) {
        if (!hasColumn(connection, added.table, added.column)) {
            const std::string alter = std::string("ALTER TABLE ") + added.table + " ADD COLUMN " +
                                      added.column + " " + added.definition;
            connection.exec(alter.c_str());
            if (added.fill) {
                connection.exec(added.fill);
            }
        }
    }
    connection.exec(afterUpgradeSql);
    transaction.commit();
}

} // namespace service
