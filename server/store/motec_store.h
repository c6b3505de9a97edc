// Uploaded MoTeC logs. Each file is stored under a random name that the service makes;
// that name is the download capability. The name the uploader's file had is kept as
// data only. Downloads end 30 days after the upload; the record stays so that the
// uploader still sees the log as sent.
//
// The bytes live in the data folder, one file per log (MotecStorage::Folder, beside
// SQLite), or in the database in chunks (MotecStorage::Database, beside PostgreSQL), so
// that any instance of the service can serve any download. Either way an upload is
// first received into a file of its own under the folder's "incoming".
#pragma once

#include "db/connection_pool.h"
#include "store/motec_content.h"
#include "support/clock.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace service {

struct MotecRecord {
    std::int64_t uploaderId = 0;
    std::string uploaderName;
    std::string originalName;
    std::string storedName;
    std::string setupId;
    std::int64_t uploadedAt = 0;
    std::optional<std::string> laps; // the lap figures' JSON form, when the upload had them
};

struct MotecDownload {
    std::shared_ptr<MotecContent> content;
    std::string originalName;
    std::uint64_t size = 0;
};

enum class MotecStorage { Folder, Database };

class MotecStore {
public:
    static constexpr std::int64_t lifetimeSeconds = 30LL * 24 * 60 * 60;
    // The size of the pieces a log is kept in, in the database.
    static constexpr std::size_t chunkBytes = 256 * 1024;

    MotecStore(ConnectionPool &pool, std::filesystem::path folder, const Clock &clock,
               MotecStorage storage = MotecStorage::Folder);

    // Creates the folders, drops unfinished uploads and files without a record, and ends
    // expired downloads. Call before serving.
    void prepare();
    // A fresh path for an incoming upload.
    std::filesystem::path incomingPath() const;
    // Moves a finished upload into place (or copies it into the database, chunk by
    // chunk, in the transaction that records it) and records it with its lap figures
    // (checked by LapFigures); returns the stored name.
    std::string keep(const std::filesystem::path &incoming, std::int64_t uploaderId,
                     std::int64_t setupOwnerId, const std::string &setupId,
                     const std::string &originalName, std::uint64_t size,
                     const std::optional<std::string> &laps = std::nullopt);
    std::vector<MotecRecord> listByUploader(std::int64_t uploaderId);
    // The logs that can still be downloaded for one setup of the owner, oldest first.
    std::vector<MotecRecord> listForSetup(std::int64_t ownerId, const std::string &setupId);
    std::optional<MotecDownload> download(const std::string &storedName);
    // Deletes the files (or chunks) whose download time is over; returns how many logs.
    int expire();

    static bool isStoredName(const std::string &name);

private:
    std::filesystem::path filesFolder() const { return folder_ / "files"; }
    std::filesystem::path incomingFolder() const { return folder_ / "incoming"; }
    std::int64_t oldestAlive() const { return clock_.now() - lifetimeSeconds; }
    // What one upload's record holds besides its time.
    struct NewUpload {
        std::int64_t uploaderId;
        std::int64_t setupOwnerId;
        const std::string &setupId;
        const std::string &originalName;
        const std::string &storedName;
        std::uint64_t size;
        const std::optional<std::string> &laps;
    };
    // Records an upload, stamped now; returns the record's id.
    std::int64_t insertRecord(Connection &db, const NewUpload &upload);
    void keepInDatabase(const std::filesystem::path &incoming, const NewUpload &upload);
    int expireInDatabase();

    ConnectionPool &pool_;
    std::filesystem::path folder_;
    const Clock &clock_;
    MotecStorage storage_;
};

} // namespace service
