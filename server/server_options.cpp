/*
 * Turns the command line into ServerOptions and writes the help, both from the one table
 * optionRows. A row holds an option's name, its texts and a ValueReader that checks a value and
 * stores it; small factories such as flag() and number() build these readers from pointers to the
 * members they set. parseServerOptions() splits an argument, finds its row and calls the reader,
 * so an ordinary new option is a member and a row. Parsing stops at the first error, and the rules
 * between options are checked after the last argument.
 */
#include "server_options.h"

#include "http/client_address.h"
#include "support/whole_number.h"

#include <cstdlib>
#include <functional>
#include <limits>
#include <string_view>

namespace service {

namespace {

// Reads an option's value into the options; false when the value does not fit the option.
using ValueReader = std::function<bool(ServerOptions &, const std::string &)>;

// The texts are views, so they have to be literals or otherwise live as long as the table. The
// parser goes by valueName as well as the help does: where it is empty, the option takes no
// following argument, and its reader gets an empty string and has its result ignored.
struct OptionRow {
    std::string_view name;
    std::string_view alias;     // another name for it, or empty
    std::string_view valueName; // what its value is called in the help; empty: it takes none
    std::string_view help;      // its lines in the help, one after another
    std::string_view needs;     // what the error says it needs when its value is wrong
    ValueReader read;           // for an option without a value: what it switches on
    bool closing = false;       // listed at the end of the help, after the notes
};

// Splits "[::1]:8787" at "]:" into the host "::1" and the port 8787, and any other text at its
// last colon. The brackets are not part of the host. An empty host or a missing port is refused,
// and the outputs are written only on success, so a refused value leaves them as they were.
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
    // Port 0 passes, since it asks for a free port. The range is checked while the number is still
    // an int, so 65536 is refused here rather than cut down to 16 bits later.
    const auto number = wholeNumber<int>(port);
    if (host.empty() || !number || *number < 0 || *number > 65535) {
        return false;
    }
    hostOut = host;
    portOut = *number;
    return true;
}

// The kinds of value, each with what it sets.

ValueReader flag(bool ServerOptions::*field)
{
    // Only ever switches on: there is no value to read, so giving the option twice changes nothing
    // and it cannot fail.
    return [field](ServerOptions &options, const std::string &) {
        options.*field = true;
        return true;
    };
}

// Sets two members from one value, both or neither.
ValueReader hostPort(std::string ServerOptions::*host, int ServerOptions::*port)
{
    return [host, port](ServerOptions &options, const std::string &value) {
        return parseHostPort(value, options.*host, options.*port);
    };
}

// T is whatever a string can be assigned to, such as a path. An empty value can arrive as
// "--data=" and is refused, so for these options an empty member means that the option was not
// given. --migrate-from-sqlite and --database are tested that way below.
template <class T> ValueReader nonEmpty(T ServerOptions::*field)
{
    return [field](ServerOptions &options, const std::string &value) {
        if (value.empty()) {
            return false;
        }
        options.*field = value;
        return true;
    };
}

// Both bounds are included: with 1 and 256, as for --threads, 0 and 257 are refused and 256 is
// taken. T has to be the member's exact type. A row whose member is not an int names it, because
// the literal 1 would otherwise make T an int and clash with the member pointer.
template <class T>
ValueReader number(T ServerOptions::*field, T least, T most = std::numeric_limits<T>::max())
{
    return [field, least, most](ServerOptions &options, const std::string &value) {
        const auto parsed = wholeNumber<T>(value);
        if (!parsed || *parsed < least || *parsed > most) {
            return false;
        }
        options.*field = *parsed;
        return true;
    };
}

ValueReader accessLogFormat()
{
    return [](ServerOptions &options, const std::string &value) {
        // The match is exact, so "JSON" is refused.
        if (value != "text" && value != "json") {
            return false;
        }
        options.accessLogJson = value == "json";
        return true;
    };
}

ValueReader hashCost()
{
    return [](ServerOptions &options, const std::string &value) {
        // An unknown name gives no cost; the option then fails and the cost set before stays.
        const auto cost = PasswordHasher::costFromName(value);
        if (cost) {
            options.hashCost = *cost;
        }
        return cost.has_value();
    };
}

ValueReader versionEntry()
{
    return [](ServerOptions &options, const std::string &value) {
        const auto entry = VersionTable::parse(value);
        if (!entry) {
            return false;
        }
        // Each use adds an entry instead of replacing the last. versionsGiven records that the
        // table came from the command line.
        options.versions.push_back(*entry);
        options.versionsGiven = true;
        return true;
    };
}

ValueReader trustedProxy()
{
    return [](ServerOptions &options, const std::string &value) {
        // An empty key means that the text is not an address. The key serves only as this test;
        // the list keeps the text as it was given.
        if (addressKey(value).empty()) {
            return false;
        }
        options.trustedProxies.push_back(value);
        return true;
    };
}

// Also the upper bound of --concurrent-uploads, which casts it to int, so it has to stay within an
// int's range.
constexpr std::size_t connectionsMost = 1'000'000;

using O = ServerOptions;

// The options in the order of the help.
const OptionRow optionRows[] = {
    {"--listen", "", "HOST:PORT",
     "address to listen on (default 127.0.0.1:8787); PORT 0 picks\n"
     "a free port. Once connections are accepted, one line\n"
     "\"listening on http://HOST:PORT\" goes to standard output.",
     "HOST:PORT", hostPort(&O::host, &O::port)},
    {"--data", "", "DIR",
     "folder of the SQLite database and the uploaded MoTeC logs\n"
     "(default $XDG_DATA_HOME/tuneshelf-server or\n"
     "~/.local/share/tuneshelf-server)",
     "a folder", nonEmpty(&O::dataDir)},
    {"--database", "", "URL",
     "keep everything, MoTeC logs included, in a PostgreSQL\n"
     "database instead (a libpq connection string such as\n"
     "postgresql://tuneshelf@db.example:5432/tuneshelf); any\n"
     "number of instances may share it",
     "a PostgreSQL connection string", nonEmpty(&O::database)},
    {"--migrate-from-sqlite", "", "DIR",
     "copy the SQLite data folder DIR (accounts, sessions,\n"
     "setups, friends, MoTeC logs, versions) into the empty\n"
     "PostgreSQL database of --database, then exit",
     "a data folder", nonEmpty(&O::migrateFrom)},
    {"--seed-demo", "", "",
     "add the demo users alice, bob, carol, dave and erin\n"
     "(password \"demo\"), their friendships and shared setups,\n"
     "unless they are there already",
     "", flag(&O::seedDemo)},
    {"--version-info", "", "V=DATE",
     "program version V may be used until DATE (ISO 8601), or\n"
     "V=null for no end; repeat for several versions. When given,\n"
     "it replaces the stored version table.",
     "VERSION=DATE or VERSION=null", versionEntry()},
    {"--max-upload-bytes", "", "N", "largest MoTeC log accepted (default 67108864, 64 MiB)",
     "a positive number", number<std::uint64_t>(&O::maxUploadBytes, 1)},
    {"--hash-cost", "", "LEVEL",
     "argon2id cost for new password hashes: moderate,\n"
     "interactive (default) or min (for tests only)",
     "moderate, interactive or min", hashCost()},
    {"--threads", "", "N",
     "request threads (default 16); a connection holds one only\n"
     "while its request is served, never while its headers arrive\n"
     "or while it is idle",
     "a number from 1 to 256", number(&O::threads, 1, 256)},
    {"--quota-setups", "", "N", "setups one user may keep published (default 1000)",
     "a positive number", number<std::int64_t>(&O::quotaSetups, 1)},
    {"--quota-bytes", "", "N",
     "bytes of setup texts one user may keep published\n"
     "(default 16777216, 16 MiB)",
     "a positive number", number<std::int64_t>(&O::quotaBytes, 1)},
    {"--hash-slots", "", "N",
     "password hashes run at once (default: one per core, at most\n"
     "half the threads); a few more logins wait up to 5 s for a\n"
     "slot, the rest are told the service is busy",
     "a positive number", number(&O::hashSlots, 1)},
    {"--login-limit", "", "N", "login attempts per client address and minute (default 30)",
     "a positive number", number(&O::loginLimit, 1)},
    {"--account-limit", "", "N", "new accounts per client address and hour (default 10)",
     "a positive number", number(&O::accountLimit, 1)},
    {"--trusted-proxy", "", "ADDR",
     "a reverse proxy in front of the service; for connections from\n"
     "it the client address is read from X-Forwarded-For. Repeat\n"
     "for several.",
     "an IP address", trustedProxy()},
    {"--max-connections", "", "N",
     "connections open at once (default 512); one more is refused\n"
     "with 503",
     "a number from 1 to 1000000", number<std::size_t>(&O::maxConnections, 1, connectionsMost)},
    {"--connections-per-address", "", "N",
     "connections open at once from one address (default 64; 0 for\n"
     "no cap); behind a reverse proxy every connection comes from\n"
     "the proxy's address, so raise it or give 0 there",
     "a number from 0 to 1000000",
     number<std::size_t>(&O::connectionsPerAddress, 0, connectionsMost)},
    {"--concurrent-uploads", "", "N",
     "MoTeC logs stored at once (default 4), counted once a log\n"
     "has arrived whole and its session is checked; one more waits\n"
     "two seconds for its turn, then is refused with 503",
     "a number from 1 to 1000000",
     number(&O::concurrentUploads, 1, static_cast<int>(connectionsMost))},
    {"--spool-bytes", "", "N",
     "bytes of uploads being received, on disk, all together\n"
     "(default 1073741824, 1 GiB); an upload that would go beyond\n"
     "it is refused with 503",
     "a positive number", number<std::uint64_t>(&O::spoolBytes, 1)},
    {"--metrics-listen", "", "HOST:PORT",
     "serve GET /metrics (the Prometheus text format) on this\n"
     "address; off unless given. Keep it on the loopback or a\n"
     "private network. Port 0 picks a free port; the line\n"
     "\"metrics on http://HOST:PORT\" goes to standard error.",
     "HOST:PORT", hostPort(&O::metricsHost, &O::metricsPort)},
    {"--access-log-format", "", "FORMAT",
     "the request log on standard error: text (default), one line\n"
     "of time, client, method, path and status, or json, one JSON\n"
     "object a line with the time taken in \"ms\" as well",
     "text or json", accessLogFormat()},
    {"--clock-offset", "", "SECONDS", "shift the service's clock (for tests of expiry)",
     "a number of seconds", number(&O::clockOffset, std::numeric_limits<std::int64_t>::min())},
    {"--quiet", "", "", "no request log on standard error", "", flag(&O::quiet)},
    {"--help", "-h", "", "show this text", "", flag(&O::help), true},
    {"--version", "", "", "show the service's version", "", flag(&O::version), true},
};

// Names must match whole; abbreviations are not accepted. The result points into the static table
// and stays valid, or is null for an unknown name. Without the test for an empty alias, an empty
// argument would match the first row that has none, which is --listen.
const OptionRow *findOption(std::string_view name)
{
    for (const OptionRow &row : optionRows) {
        if (name == row.name || (!row.alias.empty() && name == row.alias)) {
            return &row;
        }
    }
    return nullptr;
}

// "  --name VALUE" with its help beside it from column 27, or on the next line when the
// name is too long for that.
std::string helpOf(const OptionRow &row)
{
    // At least two spaces part a label from its help. "  --listen HOST:PORT" has 20 characters and
    // is padded with 7 more; "  --migrate-from-sqlite DIR" has 27, too many, so its help starts on
    // the next line. An alias is not printed.
    constexpr std::size_t helpColumn = 27;
    std::string label = "  " + std::string(row.name);
    if (!row.valueName.empty()) {
        label += " " + std::string(row.valueName);
    }
    std::string text = label;
    if (label.size() + 2 <= helpColumn) {
        text.append(helpColumn - label.size(), ' ');
    } else {
        text += "\n" + std::string(helpColumn, ' ');
    }
    // Every line break in the help is followed by the indent, so a row's help must not end in one.
    for (const char c : row.help) {
        text += c;
        if (c == '\n') {
            text.append(helpColumn, ' ');
        }
    }
    return text + "\n";
}

} // namespace

// A variable that is set but empty counts as not set. The folder is only named here, not created.
std::filesystem::path defaultDataDir()
{
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "tuneshelf-server";
    }
    if (const char *home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "tuneshelf-server";
    }
    // With neither variable the folder is relative, so it depends on the directory the service is
    // started in.
    return std::filesystem::path("tuneshelf-server-data");
}

std::string usageText()
{
    std::string text = R"(Usage: tuneshelf-server [options]

The Tuneshelf online service: accounts, published and shared setups, friends and
MoTeC log uploads, spoken over HTTP under /tuneshelf/.

Options:
)";
    // The table is walked twice, so closing rows come after the notes wherever they stand in it.
    for (const OptionRow &row : optionRows) {
        if (!row.closing) {
            text += helpOf(row);
        }
    }
    // These times are plain text and repeat the defaults in TransportLimits: healthWatch (10 s),
    // stopAccepting (2 s), stopGrace (5 s) and stopDeadline (9 s, hence "within 10 seconds"). A
    // change there has to be made here too.
    text += R"(
On SIGTERM or SIGINT the service stops accepting connections, closes idle ones and
answers the requests it has whole, each reply closing its connection; where a health
check (GET /healthz) came in the last 10 seconds, it answers those with 503 and goes on
accepting for 2 seconds first, so that the checker takes it out of its rotation.
Requests still arriving get 5 seconds from the signal to become whole; then they are
refused with 503. The service exits within 10 seconds.
)";
    for (const OptionRow &row : optionRows) {
        if (row.closing) {
            text += helpOf(row);
        }
    }
    return text;
}

// The result holds either options or an error, never both. --help and --version do not end the
// parsing, so a wrong argument after them is still an error. When an option with a single value is
// repeated, the last one counts.
ParsedOptions parseServerOptions(int argc, const char *const *argv)
{
    ServerOptions options;
    // Set before the loop so that --data can replace it.
    options.dataDir = defaultDataDir();
    ParsedOptions result;
    bool dataGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> value;
        // Only the first "=" splits, so "--version-info=V=null" gives the value "V=null". A short
        // name is not split: "-h=x" is looked up whole and is unknown.
        if (const auto equals = arg.find('=');
            arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
        }
        const OptionRow *row = findOption(arg);
        if (!row) {
            result.error = "unknown option " + arg;
            return result;
        }
        if (row->valueName.empty()) {
            row->read(options, std::string()); // a value given with "=" is ignored
            continue;
        }
        // The next argument is taken whatever it looks like, so a value may begin with a dash. A
        // value given with "=" leaves the next argument to be read as an option.
        if (!value && i + 1 < argc) {
            value = argv[++i];
        }
        // A missing value and a wrong one get the same message, such as "--threads needs a number
        // from 1 to 256".
        if (!value || !row->read(options, *value)) {
            result.error = arg + " needs " + std::string(row->needs);
            return result;
        }
        // Remembered apart because options.dataDir is filled with a default and cannot tell
        // whether --data was given.
        dataGiven = dataGiven || row->name == "--data";
    }
    // Checked after the loop, so the two options may come in either order.
    if (!options.migrateFrom.empty() && options.database.empty()) {
        result.error = "--migrate-from-sqlite needs --database";
        return result;
    }
    if (dataGiven && !options.database.empty()) {
        result.error = "--data and --database exclude each other";
        return result;
    }
    // Set only once every check has passed; the caller takes a result without options as a
    // failure.
    result.options = options;
    return result;
}

} // namespace service
