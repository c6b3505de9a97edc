#include "store/motec_store.h"

#include "db/sqlite_transaction.h"
#include "support/platform.h"
#include "support/secure_random.h"

#include <set>
#include <stdexcept>

namespace service {

namespace {

constexpr std::size_t storedNameBytes = 16;

std::vector<MotecRecord> readRecords(SqliteStatement &query)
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
        records.push_back(std::move(record));
    }
    return records;
}

constexpr const char *recordColumns =
    "m.uploader_id, u.username, m.original_name, m.stored_name, m.setup_id, m.uploaded_at";

} // namespace

MotecStore::MotecStore(ConnectionPool &pool, std::filesystem::path folder, const Clock &clock)
    : pool_(pool), folder_(std::move(folder)), clock_(clock)
{
}

bool MotecStore::isStoredName(const std::string &name)
{
    return name.size() == storedNameBytes * 2 && isLowerHex(name);
}

void MotecStore::prepare()
{
    std::filesystem::create_directories(filesFolder());
    std::filesystem::create_directories(incomingFolder());
    for (const auto &entry : std::filesystem::directory_iterator(incomingFolder())) {
        std::filesystem::remove_all(entry.path());
    }
    expire();
    std::set<std::string> present;
    {
        auto db = pool_.acquire();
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
    return incomingFolder() / (randomHex(storedNameBytes) + ".part");
}

std::string MotecStore::keep(const std::filesystem::path &incoming, std::int64_t uploaderId,
                             std::int64_t setupOwnerId, const std::string &setupId,
                             const std::string &originalName, std::uint64_t size)
{
    const std::string storedName = randomHex(storedNameBytes);
    const std::filesystem::path target = filesFolder() / storedName;
    std::filesystem::rename(incoming, target);
    platform::syncFolder(filesFolder());
    try {
        auto db = pool_.acquire();
        SqliteTransaction transaction(*db);
        db->prepare("INSERT INTO motec_uploads(uploader_id, setup_owner_id, setup_id, "
                    "original_name, stored_name, size, uploaded_at) VALUES(?, ?, ?, ?, ?, ?, ?)")
            .bind(1, uploaderId)
            .bind(2, setupOwnerId)
            .bind(3, setupId)
            .bind(4, originalName)
            .bind(5, storedName)
            .bind(6, static_cast<std::int64_t>(size))
            .bind(7, clock_.now())
            .run();
        transaction.commit();
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
        throw;
    }
    return storedName;
}

std::vector<MotecRecord> MotecStore::listByUploader(std::int64_t uploaderId)
{
    auto db = pool_.acquire();
    auto query = db->prepare(std::string("SELECT ") + recordColumns +
                             " FROM motec_uploads m JOIN users u ON u.id = m.uploader_id "
                             "WHERE m.uploader_id = ? ORDER BY m.id");
    query.bind(1, uploaderId);
    return readRecords(query);
}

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

std::optional<MotecDownload> MotecStore::download(const std::string &storedName)
{
    if (!isStoredName(storedName)) {
        return std::nullopt;
    }
    auto db = pool_.acquire();
    auto query = db->prepare("SELECT original_name, size FROM motec_uploads WHERE stored_name = ? "
                             "AND file_present = 1 AND uploaded_at > ?");
    query.bind(1, storedName).bind(2, oldestAlive());
    if (!query.step()) {
        return std::nullopt;
    }
    return MotecDownload{filesFolder() / storedName, query.text(0),
                         static_cast<std::uint64_t>(query.integer(1))};
}

int MotecStore::expire()
{
    std::vector<std::string> expired;
    const std::int64_t limit = oldestAlive();
    {
        auto db = pool_.acquire();
        auto query = db->prepare("UPDATE motec_uploads SET file_present = 0 "
                                 "WHERE file_present = 1 AND uploaded_at <= ? "
                                 "RETURNING stored_name");
        query.bind(1, limit);
        while (query.step()) {
            expired.push_back(query.text(0));
        }
    }
    for (const auto &name : expired) {
        std::error_code ignored;
        std::filesystem::remove(filesFolder() / name, ignored);
    }
    return static_cast<int>(expired.size());
}

} // namespace service
