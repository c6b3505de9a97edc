// The command line of tuneshelf-server.
#pragma once

#include "store/password_hasher.h"
#include "store/version_table.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace service {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::filesystem::path dataDir;
    // A libpq connection string; when set, everything is kept in that PostgreSQL
    // database and nothing in a data folder.
    std::string database;
    // With --migrate-from-sqlite: the SQLite data folder to copy into `database`.
    std::filesystem::path migrateFrom;
    bool seedDemo = false;
    bool versionsGiven = false;
    std::vector<VersionEntry> versions;
    std::uint64_t maxUploadBytes = 64ULL * 1024 * 1024;
    PasswordHasher::Cost hashCost = PasswordHasher::Cost::Interactive;
    int threads = 16;
    std::int64_t quotaSetups = 1000;
    std::int64_t quotaBytes = 16LL * 1024 * 1024;
    int hashSlots = 0;     // 0: one per core
    int loginLimit = 30;   // login attempts per client address and minute
    int accountLimit = 10; // new accounts per client address and hour
    std::vector<std::string> trustedProxies;
    std::size_t maxConnections = 512;
    std::size_t connectionsPerAddress = 64; // 0: no cap
    int concurrentUploads = 4;
    // Uploads being received, on disk, all together; one beyond it is refused with 503.
    std::uint64_t spoolBytes = 1024ULL * 1024 * 1024;
    // Where /metrics is served; no host: nowhere.
    std::string metricsHost;
    int metricsPort = 0;
    bool accessLogJson = false;
    std::int64_t clockOffset = 0;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<ServerOptions> options;
    std::string error;
};

ParsedOptions parseServerOptions(int argc, const char *const *argv);
std::string usageText();
// $XDG_DATA_HOME/tuneshelf-server, or ~/.local/share/tuneshelf-server.
std::filesystem::path defaultDataDir();

} // namespace service
