/*
 * Moves a SQLite database and its log files into a PostgreSQL database that has no accounts yet.
 * Both sides are first brought to the same schema; then one transaction on the target copies the
 * tables, raises the revision counter and stores the log files as chunks. Rows keep their ids, so
 * references between tables stay valid without translation. What is copied is driven by the list
 * in tables(), and the counts collected on the way are returned.
 */
#include "store/sqlite_migration.h"

#include "db/sqlite/sqlite_connection.h"
#include "db/transaction.h"
#include "store/motec_store.h"
#include "store/schema.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace service {

namespace {

// A column and how its values are carried: i integer, t text, n text or null, b blob.
struct Column {
    const char *name;
    char kind;
};

// The key gives the order of copying and is the column whose sequence is moved on afterwards.
struct Table {
    const char *name;
    const char *key;
    std::vector<Column> columns;
};

// Parents before children, so that every reference finds its row.
const std::vector<Table> &tables()
{
    // Only columns named here are copied, so a column added to the schema has to be added here
    // too, or its values stay behind.
    static const std::vector<Table> list = {
        {"users",
         "id",
         {{"id", 'i'}, {"username", 't'}, {"password_hash", 't'}, {"created_at", 'i'}}},
        {"sessions",
         "id",
         {{"id", 'i'},
          {"user_id", 'i'},
          {"secret_hash", 'b'},
          {"created_at", 'i'},
          {"last_used_at", 'i'}}},
        {"setups",
         "id",
         {{"id", 'i'},
          {"owner_id", 'i'},
          {"setup_id", 't'},
          {"name", 't'},
          {"track", 't'},
          {"car", 't'},
          {"content", 't'},
          {"borrowing_policy", 't'},
          {"created_at", 'i'},
          {"updated_at", 'i'},
          {"revision", 'i'},
          {"size_bytes", 'i'}}},
        {"publications",
         "id",
         {{"id", 'i'}, {"owner_id", 'i'}, {"setup_id", 't'}, {"first_published_at", 'i'}}},
        {"friendships",
         "id",
         {{"id", 'i'},
          {"requester_id", 'i'},
          {"addressee_id", 'i'},
          {"state", 'i'},
          {"last_change", 'i'}}},
        {"motec_uploads",
         "id",
         {{"id", 'i'},
          {"uploader_id", 'i'},
          {"setup_owner_id", 'i'},
          {"setup_id", 't'},
          {"original_name", 't'},
          {"stored_name", 't'},
          {"size", 'i'},
          {"uploaded_at", 'i'},
          {"file_present", 'i'},
          {"laps", 'n'}}},
        {"versions", "position", {{"position", 'i'}, {"version", 't'}, {"usable_until", 'n'}}},
    };
    return list;
}

// Builds both statements from the table's description: for versions, it selects position, version,
// usable_until and inserts with "?, ?, ?". Explicit ids do not advance a PostgreSQL sequence, so
// it is set at the end. Because of the false argument the next id is exactly the value given: 42
// after a highest id of 41, and 1 for an empty table.
std::int64_t copyTable(Connection &source, Connection &target, const Table &table)
{
    std::string names;
    std::string marks;
    for (const auto &column : table.columns) {
        names += (names.empty() ? "" : ", ") + std::string(column.name);
        marks += marks.empty() ? "?" : ", ?";
    }
    auto rows =
        source.prepare("SELECT " + names + " FROM " + table.name + " ORDER BY " + table.key);
    const std::string insert =
        "INSERT INTO " + std::string(table.name) + "(" + names + ") VALUES(" + marks + ")";
    std::int64_t count = 0;
    while (rows.step()) {
        auto row = target.prepare(insert);
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const int column = static_cast<int>(i);
            // Result columns count from 0, statement parameters from 1.
            const int parameter = column + 1;
            switch (table.columns[i].kind) {
            case 'i':
                row.bind(parameter, rows.integer(column));
                break;
            case 'b': {
                const std::string bytes = rows.blob(column);
                row.bindBlob(parameter, bytes.data(), bytes.size());
                break;
            }
            // A null is bound as null; any other value falls through and is carried as text.
            case 'n':
                if (rows.isNull(column)) {
                    row.bindNull(parameter);
                    break;
                }
                [[fallthrough]];
            default:
                row.bind(parameter, rows.text(column));
            }
        }
        row.run();
        ++count;
    }
    // Identifiers made from now on follow the copied ones.
    target.exec(("SELECT setval(pg_get_serial_sequence('" + std::string(table.name) + "', '" +
                 table.key + "'), (SELECT COALESCE(max(" + table.key + "), 0) + 1 FROM " +
                 table.name + "), false)")
                    .c_str());
    return count;
}

// Copies the bytes of every log whose file is there into chunks; a log whose file is
// gone is recorded as no longer downloadable, as the SQLite service would find it.
std::int64_t copyLogs(Connection &target, const std::filesystem::path &files)
{
    // The list is read to its end first, because the loop below updates the same table.
    std::vector<std::pair<std::int64_t, std::string>> present;
    {
        auto query = target.prepare("SELECT id, stored_name FROM motec_uploads "
                                    "WHERE file_present = 1 ORDER BY id");
        while (query.step()) {
            present.emplace_back(query.integer(0), query.text(1));
        }
    }
    std::int64_t copied = 0;
    std::string chunk(MotecStore::chunkBytes, '\0');
    for (const auto &[id, storedName] : present) {
        std::ifstream in(files / storedName, std::ios::binary);
        // A name that isStoredName() refuses is treated like a missing file. Such logs keep their
        // row but are not counted.
        if (!MotecStore::isStoredName(storedName) || !in) {
            target.prepare("UPDATE motec_uploads SET file_present = 0 WHERE id = ?")
                .bind(1, id)
                .run();
            continue;
        }
        std::int64_t offset = 0;
        // The last read usually comes up short and fails, yet still delivers bytes, which gcount()
        // catches. With chunks of 4, a file of 10 bytes gives 4, 4 and 2 at offsets 0, 4 and 8. An
        // empty file gives no chunks but counts as copied.
        while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) ||
               in.gcount() > 0) {
            const auto got = static_cast<std::size_t>(in.gcount());
            target.prepare("INSERT INTO motec_chunks(upload_id, first_byte, bytes) VALUES(?, ?, ?)")
                .bind(1, id)
                .bind(2, offset)
                .bindBlob(3, chunk.data(), got)
                .run();
            offset += static_cast<std::int64_t>(got);
        }
        ++copied;
    }
    return copied;
}

} // namespace

MigrationCounts migrateSqliteToPostgres(const std::filesystem::path &dataDir, Connection &target)
{
    const auto file = dataDir / "tuneshelf.sqlite3";
    // Checked before the connection is made, so that a wrong directory ends with a clear message.
    if (!std::filesystem::exists(file)) {
        throw std::runtime_error("no database in " + dataDir.string());
    }
    SqliteConnection source(file);
    // An older source may lack columns that tables() names, so it is upgraded in place before
    // anything is read. Both calls come before the transactions below are opened.
    applySchema(source);
    applySchema(target);

    // A read transaction on the source: one consistent picture even if a service is
    // still writing to it (stop it first all the same, or its later writes are not moved).
    source.exec("BEGIN");
    Transaction transaction(target);
    // Taken before the accounts are counted, so that of two migrations into one target the second
    // counts only after the first has ended.
    transaction.lock("tuneshelf schema");
    {
        // The copied ids are inserted as they are and would clash with those of existing accounts.
        auto users = target.prepare("SELECT count(*) FROM users");
        if (users.step() && users.integer(0) > 0) {
            throw std::runtime_error("the PostgreSQL database already holds accounts");
        }
    }
    MigrationCounts counts;
    for (const auto &table : tables()) {
        counts[table.name] = copyTable(source, target, table);
    }
    {
        // Revisions given from now on follow every one given by the source, including
        // those of setups taken offline since.
        auto last = source.prepare("SELECT last FROM setup_changes WHERE id = 1");
        // Without a counter row the copied setups' highest revision decides alone. With a source
        // counter of 120 and a highest revision of 115, the target gets 120 and gives out 121
        // next.
        const std::int64_t sourceLast = last.step() ? last.integer(0) : 0;
        target
            .prepare("UPDATE setup_changes SET last = GREATEST(?, "
                     "(SELECT COALESCE(MAX(revision), 0) FROM setups)) WHERE id = 1")
            .bind(1, sourceLast)
            .run();
    }
    // Has to follow the table copies, since copyLogs() finds its work in the target's
    // motec_uploads.
    counts["MoTeC log files"] = copyLogs(target, dataDir / "motec" / "files");
    // The target is committed first; the source's transaction has only been read from, so ending
    // it afterwards just releases it.
    transaction.commit();
    source.exec("COMMIT");
    return counts;
}

} // namespace service
