#include "server_options.h"

#include "http/client_address.h"
#include "support/whole_number.h"

#include <cstdlib>

namespace service {

namespace {

bool parseHostPort(const std::string &text, std::string &hostOut, int &portOut)
{
    std::string host;
    std::string port;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find("]:");
        if (close == std::string::npos) {
            return false;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string::npos) {
            return false;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    const auto number = wholeNumber<int>(port);
    if (host.empty() || !number || *number < 0 || *number > 65535) {
        return false;
    }
    hostOut = host;
    portOut = *number;
    return true;
}

} // namespace

std::filesystem::path defaultDataDir()
{
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "tuneshelf-server";
    }
    if (const char *home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "tuneshelf-server";
    }
    return std::filesystem::path("tuneshelf-server-data");
}

std::string usageText()
{
    return R"(Usage: tuneshelf-server [options]

The Tuneshelf online service: accounts, published and shared setups, friends and
MoTeC log uploads, spoken over HTTP under /tuneshelf/.

Options:
  --listen HOST:PORT       address to listen on (default 127.0.0.1:8787); PORT 0 picks
                           a free port. Once connections are accepted, one line
                           "listening on http://HOST:PORT" goes to standard output.
  --data DIR               folder of the SQLite database and the uploaded MoTeC logs
                           (default $XDG_DATA_HOME/tuneshelf-server or
                           ~/.local/share/tuneshelf-server)
  --database URL           keep everything, MoTeC logs included, in a PostgreSQL
                           database instead (a libpq connection string such as
                           postgresql://tuneshelf@db.example:5432/tuneshelf); any
                           number of instances may share it
  --migrate-from-sqlite DIR
                           copy the SQLite data folder DIR (accounts, sessions,
                           setups, friends, MoTeC logs, versions) into the empty
                           PostgreSQL database of --database, then exit
  --seed-demo              add the demo users alice, bob, carol, dave and erin
                           (password "demo"), their friendships and shared setups,
                           unless they are there already
  --version-info V=DATE    program version V may be used until DATE (ISO 8601), or
                           V=null for no end; repeat for several versions. When given,
                           it replaces the stored version table.
  --max-upload-bytes N     largest MoTeC log accepted (default 67108864, 64 MiB)
  --hash-cost LEVEL        argon2id cost for new password hashes: moderate,
                           interactive (default) or min (for tests only)
  --threads N              request threads (default 16); a connection holds one only
                           while its request is served, never while its headers arrive
                           or while it is idle
  --quota-setups N         setups one user may keep published (default 1000)
  --quota-bytes N          bytes of setup texts one user may keep published
                           (default 16777216, 16 MiB)
  --hash-slots N           password hashes run at once (default: one per core, at most
                           half the threads); a few more logins wait up to 5 s for a
                           slot, the rest are told the service is busy
  --login-limit N          login attempts per client address and minute (default 30)
  --account-limit N        new accounts per client address and hour (default 10)
  --trusted-proxy ADDR     a reverse proxy in front of the service; for connections from
                           it the client address is read from X-Forwarded-For. Repeat
                           for several.
  --max-connections N      connections open at once (default 512); one more is refused
                           with 503
  --connections-per-address N
                           connections open at once from one address (default 64; 0 for
                           no cap); behind a reverse proxy every connection comes from
                           the proxy's address, so raise it or give 0 there
  --concurrent-uploads N   MoTeC logs stored at once (default 4), counted once a log
                           has arrived whole and its session is checked; one more waits
                           two seconds for its turn, then is refused with 503
  --spool-bytes N          bytes of uploads being received, on disk, all together
                           (default 1073741824, 1 GiB); an upload that would go beyond
                           it is refused with 503
  --metrics-listen HOST:PORT
                           serve GET /metrics (the Prometheus text format) on this
                           address; off unless given. Keep it on the loopback or a
                           private network. Port 0 picks a free port; the line
                           "metrics on http://HOST:PORT" goes to standard error.
  --access-log-format FORMAT
                           the request log on standard error: text (default), one line
                           of time, client, method, path and status, or json, one JSON
                           object a line with the time taken in "ms" as well
  --clock-offset SECONDS   shift the service's clock (for tests of expiry)
  --quiet                  no request log on standard error

On SIGTERM or SIGINT the service stops accepting connections, closes idle ones and
answers the requests it has whole, each reply closing its connection; where a health
check (GET /healthz) came in the last 10 seconds, it answers those with 503 and goes on
accepting for 2 seconds first, so that the checker takes it out of its rotation.
Requests still arriving get 5 seconds from the signal to become whole; then they are
refused with 503. The service exits within 10 seconds.
  --help                   show this text
  --version                show the service's version
)";
}

ParsedOptions parseServerOptions(int argc, const char *const *argv)
{
    ServerOptions options;
    options.dataDir = defaultDataDir();
    ParsedOptions result;
    bool dataGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inlineValue;
        if (const auto equals = arg.find('=');
            arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
        }
        const auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) {
                return inlineValue;
            }
            if (i + 1 < argc) {
                return std::string(argv[++i]);
            }
            return std::nullopt;
        };
        const auto fail = [&](const std::string &why) {
            result.error = why;
            return result;
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--seed-demo") {
            options.seedDemo = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--listen") {
            const auto v = value();
            if (!v || !parseHostPort(*v, options.host, options.port)) {
                return fail("--listen needs HOST:PORT");
            }
        } else if (arg == "--metrics-listen") {
            const auto v = value();
            if (!v || !parseHostPort(*v, options.metricsHost, options.metricsPort)) {
                return fail("--metrics-listen needs HOST:PORT");
            }
        } else if (arg == "--access-log-format") {
            const auto v = value();
            if (!v || (*v != "text" && *v != "json")) {
                return fail("--access-log-format needs text or json");
            }
            options.accessLogJson = *v == "json";
        } else if (arg == "--data") {
            const auto v = value();
            if (!v || v->empty()) {
                return fail("--data needs a folder");
            }
            options.dataDir = *v;
            dataGiven = true;
        } else if (arg == "--database") {
            const auto v = value();
            if (!v || v->empty()) {
                return fail("--database needs a PostgreSQL connection string");
            }
            options.database = *v;
        } else if (arg == "--migrate-from-sqlite") {
            const auto v = value();
            if (!v || v->empty()) {
                return fail("--migrate-from-sqlite needs a data folder");
            }
            options.migrateFrom = *v;
        } else if (arg == "--version-info") {
            const auto v = value();
            const auto entry = v ? VersionTable::parse(*v) : std::nullopt;
            if (!entry) {
                return fail("--version-info needs VERSION=DATE or VERSION=null");
            }
            options.versions.push_back(*entry);
            options.versionsGiven = true;
        } else if (arg == "--max-upload-bytes") {
            const auto v = value();
            const auto bytes = v ? wholeNumber<std::uint64_t>(*v) : std::nullopt;
            if (!bytes || *bytes == 0) {
                return fail("--max-upload-bytes needs a positive number");
            }
            options.maxUploadBytes = *bytes;
        } else if (arg == "--spool-bytes") {
            const auto v = value();
            const auto bytes = v ? wholeNumber<std::uint64_t>(*v) : std::nullopt;
            if (!bytes || *bytes == 0) {
                return fail("--spool-bytes needs a positive number");
            }
            options.spoolBytes = *bytes;
        } else if (arg == "--hash-cost") {
            const auto v = value();
            const auto cost = v ? PasswordHasher::costFromName(*v) : std::nullopt;
            if (!cost) {
                return fail("--hash-cost needs moderate, interactive or min");
            }
            options.hashCost = *cost;
        } else if (arg == "--threads") {
            const auto v = value();
            const auto threads = v ? wholeNumber<int>(*v) : std::nullopt;
            if (!threads || *threads < 1 || *threads > 256) {
                return fail("--threads needs a number from 1 to 256");
            }
            options.threads = *threads;
        } else if (arg == "--quota-setups" || arg == "--quota-bytes") {
            const auto v = value();
            const auto number = v ? wholeNumber<std::int64_t>(*v) : std::nullopt;
            if (!number || *number < 1) {
                return fail(arg + " needs a positive number");
            }
            (arg == "--quota-setups" ? options.quotaSetups : options.quotaBytes) = *number;
        } else if (arg == "--hash-slots" || arg == "--login-limit" || arg == "--account-limit") {
            const auto v = value();
            const auto number = v ? wholeNumber<int>(*v) : std::nullopt;
            if (!number || *number < 1) {
                return fail(arg + " needs a positive number");
            }
            (arg == "--hash-slots"    ? options.hashSlots
             : arg == "--login-limit" ? options.loginLimit
                                      : options.accountLimit) = *number;
        } else if (arg == "--trusted-proxy") {
            const auto v = value();
            if (!v || addressKey(*v).empty()) {
                return fail("--trusted-proxy needs an IP address");
            }
            options.trustedProxies.push_back(*v);
        } else if (arg == "--max-connections" || arg == "--connections-per-address" ||
                   arg == "--concurrent-uploads") {
            const bool zeroAllowed = arg == "--connections-per-address";
            const auto v = value();
            const std::size_t number =
                v ? wholeNumber<std::size_t>(*v).value_or(0) : std::size_t(0);
            const bool valid = v && wholeNumber<std::size_t>(*v).has_value() &&
                               (number != 0 || zeroAllowed) && number <= 1'000'000;
            if (!valid) {
                return fail(arg + " needs a number from " + (zeroAllowed ? "0" : "1") +
                            " to 1000000");
            }
            if (arg == "--max-connections") {
                options.maxConnections = number;
            } else if (arg == "--connections-per-address") {
                options.connectionsPerAddress = number;
            } else {
                options.concurrentUploads = static_cast<int>(number);
            }
        } else if (arg == "--clock-offset") {
            const auto v = value();
            const auto offset = v ? wholeNumber<std::int64_t>(*v) : std::nullopt;
            if (!offset) {
                return fail("--clock-offset needs a number of seconds");
            }
            options.clockOffset = *offset;
        } else {
            return fail("unknown option " + arg);
        }
    }
    if (!options.migrateFrom.empty() && options.database.empty()) {
        result.error = "--migrate-from-sqlite needs --database";
        return result;
    }
    if (dataGiven && !options.database.empty()) {
        result.error = "--data and --database exclude each other";
        return result;
    }
    result.options = options;
    return result;
}

} // namespace service
