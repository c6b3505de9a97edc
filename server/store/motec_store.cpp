/*
 * Stores uploaded logs, each as a database record plus its bytes, which lie in a folder or in
 * database chunks depending on storage_. A log arrives as a file at incomingPath(), keep() gives
 * it a random stored name and records it, and download() turns that name back into a reader. The
 * column file_present tells whether the bytes are still held: expire() clears it and drops the
 * bytes, while the record stays. In folder mode file and record cannot change in one step, so the
 * order of steps, with the sweep in prepare(), keeps them in agreement.
 */
#include "store/motec_store.h"

#include "db/transaction.h"
#include "support/platform.h"
#include "support/secure_random.h"

#include <fstream>
#include <set>
#include <stdexcept>

namespace service {

namespace {

// Counted in random bytes; the name has two hex digits for each, so 32 characters.
constexpr std::size_t storedNameBytes = 16;

// Reads columns by position, so the query must select recordColumns in exactly that order.
std::vector<MotecRecord> readRecords(Statement &query)
{
    std::vector<MotecRecord> records;
    while (query.step()) {
        MotecRecord record;
        record.uploaderId = query.integer(0);
        record.uploaderName = query.text(1);
        record.originalName = query.text(2);
        record.storedName = query.text(3);
        record.setupId = query.text(4);
        record.uploadedAt = query.integer(5);
        record.laps = query.optionalText(6);
        records.push_back(std::move(record));
    }
    return records;
}

// Queries that use this must name motec_uploads `m` and users `u`. A change of order here needs
// the same change in readRecords().
constexpr const char *recordColumns =
    "m.uploader_id, u.username, m.original_name, m.stored_name, m.setup_id, m.uploaded_at, "
    "m.laps";

} // namespace

MotecStore::MotecStore(ConnectionPool &pool, std::filesystem::path folder, const Clock &clock,
                       MotecStorage storage)
    : pool_(pool), folder_(std::move(folder)), clock_(clock), storage_(storage)
{
}

// A name that passes has only lower-case hex digits, so it holds no dot or path separator when it
// is joined to the files folder.
bool MotecStore::isStoredName(const std::string &name)
{
    return name.size() == storedNameBytes * 2 && isLowerHex(name);
}

void MotecStore::prepare()
{
    std::filesystem::create_directories(incomingFolder());
    // Everything under "incoming" is taken as left over from an earlier run, which is why this
    // must not run while uploads are being received.
    for (const auto &entry : std::filesystem::directory_iterator(incomingFolder())) {
        std::filesystem::remove_all(entry.path());
    }
    // Comes before the sweep below, so that logs which expire now no longer count as present
    // there.
    expire();
    if (storage_ == MotecStorage::Database) {
        return; // a log and its record are written in one transaction
    }
    std::filesystem::create_directories(filesFolder());
    std::set<std::string> present;
    {
        auto db = pool_.acquire();
        // Only records with file_present = 1 protect a file, so the sweep also removes an expired
        // log's file that expire() failed to delete.
        auto query = db->prepare("SELECT stored_name FROM motec_uploads WHERE file_present = 1");
        while (query.step()) {
            present.insert(query.text(0));
        }
    }
    // A crash between moving a file into place and recording it leaves a file that no
    // record names; such a write was never acknowledged.
    for (const auto &entry : std::filesystem::directory_iterator(filesFolder())) {
        if (!present.count(entry.path().filename().string())) {
            std::filesystem::remove_all(entry.path());
        }
    }
}

std::filesystem::path MotecStore::incomingPath() const
{
    // The random part keeps uploads that run at the same time in separate files. Only the path is
    // made here, not the file.
    return incomingFolder() / (randomHex(storedNameBytes) + ".part");
}

// In folder mode the file goes into place first and the record follows. A crash in between leaves
// a file without a record, which prepare() removes, rather than a record without a file.
std::string MotecStore::keep(const std::filesystem::path &incoming, std::int64_t uploaderId,
                             std::int64_t setupOwnerId, const std::string &setupId,
                             const std::string &originalName, std::uint64_t size,
                             const std::optional<std::string> &laps)
{
    std::string storedName = randomHex(storedNameBytes);
    // Holds references to the arguments and to storedName, so it must not outlive this call.
    const NewUpload upload{uploaderId, setupOwnerId, setupId, originalName, storedName, size, laps};
    if (storage_ == MotecStorage::Database) {
        keepInDatabase(incoming, upload);
        return storedName;
    }
    const std::filesystem::path target = filesFolder() / storedName;
    // A rename needs both folders on one file system, which is why they share a parent.
    std::filesystem::rename(incoming, target);
    platform::syncFolder(filesFolder());
    try {
        auto db = pool_.acquire();
        Transaction transaction(*db);
        insertRecord(*db, upload);
        transaction.commit();
    } catch (...) {
        // The error_code form does not throw, so a failed removal cannot replace the exception
        // that is passed on.
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
        throw;
    }
    return storedName;
}

// Runs in the caller's transaction and does not commit. file_present is not named in the insert,
// so a new record gets the column's default.
std::int64_t MotecStore::insertRecord(Connection &db, const NewUpload &upload)
{
    auto insert = db.prepare("INSERT INTO motec_uploads(uploader_id, setup_owner_id, setup_id, "
                             "original_name, stored_name, size, uploaded_at, laps) "
                             "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, upload.uploaderId)
        .bind(2, upload.setupOwnerId)
        .bind(3, upload.setupId)
        .bind(4, upload.originalName)
        .bind(5, upload.storedName)
        .bind(6, static_cast<std::int64_t>(upload.size))
        .bind(7, clock_.now());
    // Missing figures are stored as NULL, which readRecords() gives back as an empty optional.
    if (upload.laps) {
        insert.bind(8, *upload.laps);
    } else {
        insert.bindNull(8);
    }
    insert.run();
    // Must be read on this connection before any further insert; keepInDatabase() ties the chunks
    // to this id.
    return db.lastInsertId();
}

// Writes record and chunks in one transaction, so no other connection can find a log that is only
// partly copied.
void MotecStore::keepInDatabase(const std::filesystem::path &incoming, const NewUpload &upload)
{
    std::ifstream in(incoming, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read the received MoTeC log");
    }
    auto db = pool_.acquire();
    Transaction transaction(*db);
    // The record goes first because each chunk carries its id.
    const std::int64_t uploadId = insertRecord(*db, upload);
    // The file streams in one chunk at a time; the whole log is never in memory.
    std::string chunk(chunkBytes, '\0');
    // Both the progress and the first_byte of the next chunk. A log of 600000 bytes gives chunks
    // at 0, 262144 and 524288, the last with 75712 bytes.
    std::uint64_t copied = 0;
    while (copied < upload.size) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        // The file ended before the announced size; the comparison after the loop turns this into
        // an error.
        if (got == 0) {
            break;
        }
        db->prepare("INSERT INTO motec_chunks(upload_id, first_byte, bytes) VALUES(?, ?, ?)")
            .bind(1, uploadId)
            .bind(2, static_cast<std::int64_t>(copied))
            .bindBlob(3, chunk.data(), got)
            .run();
        copied += got;
    }
    // Thrown before commit(), so a log whose bytes do not match its recorded size is not
    // committed.
    if (copied != upload.size) {
        throw std::runtime_error("the received MoTeC log changed size");
    }
    transaction.commit();
}

// Does not filter by file_present or age, so logs whose download has ended are listed too.
std::vector<MotecRecord> MotecStore::listByUploader(std::int64_t uploaderId)
{
    auto db = pool_.acquire();
    auto query = db->prepare(std::string("SELECT ") + recordColumns +
                             " FROM motec_uploads m JOIN users u ON u.id = m.uploader_id "
                             "WHERE m.uploader_id = ? ORDER BY m.id");
    query.bind(1, uploaderId);
    return readRecords(query);
}

// Tests the age as well as file_present, so a log leaves the list on time even if expire() has not
// run yet.
std::vector<MotecRecord> MotecStore::listForSetup(std::int64_t ownerId, const std::string &setupId)
{
    auto db = pool_.acquire();
    auto query = db->prepare(std::string("SELECT ") + recordColumns +
                             " FROM motec_uploads m JOIN users u ON u.id = m.uploader_id "
                             "WHERE m.setup_owner_id = ? AND m.setup_id = ? "
                             "AND m.file_present = 1 AND m.uploaded_at > ? ORDER BY m.id");
    query.bind(1, ownerId).bind(2, setupId).bind(3, oldestAlive());
    return readRecords(query);
}

// An ill-formed, unknown or expired name and a missing file all give the same empty result. The
// bytes are not read here, only through the returned content.
std::optional<MotecDownload> MotecStore::download(const std::string &storedName)
{
    // Must come before the name is used, since in folder mode it becomes part of a path.
    if (!isStoredName(storedName)) {
        return std::nullopt;
    }
    auto db = pool_.acquire();
    auto query = db->prepare("SELECT id, original_name, size FROM motec_uploads "
                             "WHERE stored_name = ? AND file_present = 1 AND uploaded_at > ?");
    query.bind(1, storedName).bind(2, oldestAlive());
    if (!query.step()) {
        return std::nullopt;
    }
    MotecDownload found{nullptr, query.text(1), static_cast<std::uint64_t>(query.integer(2))};
    if (storage_ == MotecStorage::Database) {
        // The reader gets the pool, not this connection, which goes back when download() returns.
        found.content = std::make_shared<MotecChunkContent>(pool_, query.integer(0));
        return found;
    }
    auto file = std::make_shared<MotecFileContent>(filesFolder() / storedName);
    if (!file->isOpen()) {
        return std::nullopt;
    }
    found.content = std::move(file);
    return found;
}

// A log is over when uploaded_at <= now - 2592000: one uploaded at 1000000 ends at 3592000. The
// queries for reading use the opposite test, >, so no moment falls in both or neither.
int MotecStore::expire()
{
    if (storage_ == MotecStorage::Database) {
        return expireInDatabase();
    }
    std::vector<std::string> expired;
    const std::int64_t limit = oldestAlive();
    {
        auto db = pool_.acquire();
        // Marks the records and collects their names in one statement, so the files deleted below
        // are exactly those of the records just marked.
        auto query = db->prepare("UPDATE motec_uploads SET file_present = 0 "
                                 "WHERE file_present = 1 AND uploaded_at <= ? "
                                 "RETURNING stored_name");
        query.bind(1, limit);
        while (query.step()) {
            expired.push_back(query.text(0));
        }
    }
    for (const auto &name : expired) {
        // A file that cannot be deleted does not stop the others; the next prepare() removes it.
        // The result counts the records marked, not the files deleted.
        std::error_code ignored;
        std::filesystem::remove(filesFolder() / name, ignored);
    }
    return static_cast<int>(expired.size());
}

int MotecStore::expireInDatabase()
{
    // Computed once, so both statements below pick the same logs even if the clock moves on
    // between them.
    const std::int64_t limit = oldestAlive();
    auto db = pool_.acquire();
    Transaction transaction(*db);
    // The chunks must go before the update: they are found through file_present = 1, which the
    // update clears.
    db->prepare("DELETE FROM motec_chunks WHERE upload_id IN (SELECT id FROM motec_uploads "
                "WHERE file_present = 1 AND uploaded_at <= ?)")
        .bind(1, limit)
        .run();
    db->prepare("UPDATE motec_uploads SET file_present = 0 "
                "WHERE file_present = 1 AND uploaded_at <= ?")
        .bind(1, limit)
        .run();
    // Read straight after the update, so it counts logs and not the chunks deleted before.
    const int expired = db->changes();
    transaction.commit();
    return expired;
}

} // namespace service
