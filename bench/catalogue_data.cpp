/*
 * Builds repeatable test data: setup files on disk, and JSON reply bodies that overlap with them.
 * writeCatalogue generates the local files, composes the user's cloud list, composes the
 * marketplace list partly from both, then shuffles the two lists and writes them out. The entries
 * hold pointers to generated setups, so the vectors behind them must stay alive and unchanged
 * until listJson has run. The draws come from one generator seeded with the count, so adding or
 * reordering a draw changes what follows it.
 */
#include "catalogue_data.h"

#include "domain/setup.h"
#include "gendata.h"
#include "logic/service_protocol.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace bench {

namespace {

// Accepted friends, sent in other letter cases than the marketplace uses.
const std::vector<std::string> kFriends{"kai", "mara", "jonas", "lea"};
// Users with a relation that is not (or not yet) a friendship, and users without any.
const std::vector<std::string> kStrangers{"tom",         "ina",         "ole",        "rennfahrer",
                                          "apex_hunter", "late_braker", "slipstream", "pitwall",
                                          "gridwalk",    "kerbside"};
// The cloud loop picks by position with i % 3, so the order matters: entries 0, 3 and 6 get
// "nobody" and stay out of the marketplace.
const std::vector<std::string> kPolicies{"nobody", "friends", "everyone"};

// Appends the text as a quoted JSON string. Bytes from 0x80 up pass through unchanged, so the
// input has to be UTF-8 already.
void appendText(std::string &out, const std::string &text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += hex[(c >> 4) & 0xf];
                out += hex[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendMember(std::string &out, const char *key, const std::optional<std::string> &value)
{
    // A finished member ends in a quote or in null, so a brace at the end means the object was
    // just opened. The caller must have opened it, since back() needs a non-empty string.
    if (out.back() != '{')
        out += ',';
    appendText(out, key);
    out += ':';
    if (value)
        appendText(out, *value);
    else
        out += "null";
}

// One row of a reply. It borrows its setup, whose owner must outlive it.
struct Entry {
    const gendata::SetupFile *setup;
    std::string id;
    std::optional<std::string> username;
    std::string policy;
    std::optional<std::string> brand; // cloud entries only
};

std::string listJson(const std::vector<Entry> &entries, bool withBrand)
{
    std::string out = "[";
    for (const Entry &e : entries) {
        // A size of 1 is the opening bracket alone, so no comma is due yet; an empty list gives
        // [].
        if (out.size() > 1)
            out += ',';
        out += '{';
        appendMember(out, "id", e.id);
        appendMember(out, "name", e.setup->name);
        appendMember(out, "track", e.setup->track);
        appendMember(out, "content", e.setup->content);
        appendMember(out, "username", e.username);
        appendMember(out, "borrowing_policy", e.policy);
        if (withBrand)
            appendMember(out, "brand", e.brand);
        out += '}';
    }
    return out + ']';
}

std::string numbered(const char *prefix, std::size_t n)
{
    std::string out(prefix);
    out += std::to_string(n);
    return out;
}

// Asks Setup for the id, so that a published cloud entry and its local file agree on it.
std::string localId(const gendata::SetupFile &f)
{
    return Setup::localId(QString::fromStdString(f.name), QString::fromStdString(f.content),
                          QString::fromStdString(f.track))
        .toStdString();
}

// Joins folder and path without a separator, so one of them has to bring the slash. A failure to
// open, write or commit ends the process.
void writeReply(const QString &replies, const char *path, const std::string &body)
{
    const QString file = replies + QString::fromLatin1(path);
    QDir().mkpath(QFileInfo(file).path());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(body.data(), qint64(body.size())) != qint64(body.size()) || !out.commit())
        qFatal("cannot write %s", qPrintable(file));
}

std::string friendsJson()
{
    // Every status: 1 accepted, 0 requested, 2 declined, 3 a request to answer.
    const std::vector<std::pair<std::string, std::string>> relations{
        {"KAI", "1"}, {"Mara", "1"}, {"jonas", "1"}, {"LEA", "1"},
        {"tom", "0"}, {"ina", "2"},  {"ole", "3"}};
    std::string out = "[";
    int n = 0;
    for (const auto &[name, status] : relations) {
        if (out.size() > 1)
            out += ',';
        out += '{';
        // The next line raises n, so the first relation gets user_id 100 and id 1, the last one
        // 106 and 7.
        appendMember(out, "user_id", std::to_string(100 + n));
        appendMember(out, "id", std::to_string(++n));
        appendMember(out, "status", status);
        appendMember(out, "username", name);
        appendMember(out, "last_change", "2024-05-01 12:00:00");
        out += '}';
    }
    return out + ']';
}

} // namespace

void writeCatalogue(const QString &home, const QString &replies, int count)
{
    gendata::Options options;
    options.home = QFile::encodeName(home).toStdString();
    options.setups = count;
    options.seed = 7;
    options.oddEntries = false;
    options.motecPairs = 0;
    const gendata::Summary summary = gendata::generate(options);
    // Without a MoTeC folder the scan starts no once-a-second watch during the timings.
    std::filesystem::remove_all(summary.motecFolder);
    const std::vector<gendata::SetupFile> &local = summary.files;

    std::mt19937 rng{std::uint32_t(count)};
    const auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(rng) < percent;
    };
    const auto anyOf = [&](const std::vector<std::string> &names) {
        return names[std::uniform_int_distribution<size_t>(0, names.size() - 1)(rng)];
    };

    // The user's cloud setups: published local files first (a few under another service
    // id), then setups kept only online.
    const int published = count * 3 / 10;
    const std::vector<gendata::SetupFile> onlineOnly = gendata::makeSetups(count - published, 11);
    std::vector<Entry> cloud;
    cloud.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const bool isPublished = i < published;
        // Both arms are const lvalues of one type, so s is the vector's own element and its
        // address can be kept in the entry.
        const gendata::SetupFile &s =
            isPublished ? local[size_t(i)] : onlineOnly[size_t(i - published)];
        // With a count of 100, entries 0 to 29 are local files, of which 0 and 25 become srv-0 and
        // srv-25; entries 30 to 99 are online only.
        Entry e{.setup = &s,
                .id = isPublished && i % 25 != 0 ? localId(s) : numbered("srv-", i),
                .username = i % 7 == 0 ? std::nullopt : std::optional<std::string>(kCatalogueUser),
                .policy = kPolicies[size_t(i % 3)],
                .brand = i % 5 == 0 ? std::optional<std::string>("Tuneshelf Pro") : std::nullopt};
        cloud.push_back(std::move(e));
    }

    // The marketplace: the user's own shared setups, setups of others that are installed
    // here, and setups of others that are not; friends-only setups of strangers get dropped.
    std::vector<Entry> market;
    market.reserve(size_t(count));
    // Relies on the cloud list still being in built order. With a count of 100 it skips multiples
    // of 15 as "nobody", takes 5, 10, 20, 25 and so on, and stops at ten entries after number 70.
    for (size_t i = 0; i < cloud.size() && int(market.size()) < count / 10; i += 5) {
        const Entry &c = cloud[i];
        if (c.policy != "nobody")
            market.push_back(
                {c.setup, numbered("m", market.size()), kCatalogueUser, c.policy, std::nullopt});
    }
    const int installed = count * 3 / 10;
    for (int i = 0; i < installed; ++i) {
        const bool byFriend = chance(40);
        std::string user = byFriend ? anyOf(kFriends) : anyOf(kStrangers);
        if (i % 2)
            std::transform(user.begin(), user.end(), user.begin(), ::toupper);
        // Strangers never get "friends" here, so the friends filter drops none of the installed
        // setups.
        const std::string policy = byFriend && chance(30) ? "friends" : "everyone";
        // Starts at four tenths, past the published three tenths, so no file is both the user's
        // own and someone else's. With a count of 100 these are local files 40 to 69.
        market.push_back({&local[size_t(count) * 4 / 10 + size_t(i)], numbered("m", market.size()),
                          user, policy, std::nullopt});
    }
    // Fills the marketplace up to the count: with 100, 10 own and 30 installed entries leave 60.
    const std::vector<gendata::SetupFile> othersOnly =
        gendata::makeSetups(count - int(market.size()), 13);
    for (const gendata::SetupFile &s : othersOnly) {
        const std::string user = chance(30) ? anyOf(kFriends) : anyOf(kStrangers);
        // The second draw applies to the remaining 85%, so on average 15% are "friends", 1.7%
        // "nobody" and the rest "everyone".
        const std::string policy = chance(15) ? "friends" : chance(2) ? "nobody" : "everyone";
        market.push_back({&s, numbered("m", market.size()), user, policy, std::nullopt});
    }

    // The service's order is not the client's.
    std::shuffle(cloud.begin(), cloud.end(), rng);
    std::shuffle(market.begin(), market.end(), rng);
    writeReply(replies, Protocol::kMySetups, listJson(cloud, true));
    writeReply(replies, Protocol::kMarketSetups, listJson(market, false));
    writeReply(replies, Protocol::kGetFriends, friendsJson());
    writeReply(replies, Protocol::kCarIcons, R"({"picture":"generic_gt3"})");
}

} // namespace bench
