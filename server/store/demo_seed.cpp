/*
 * Fills the stores with one fixed set of demo data, using the stores' own methods rather than SQL.
 * run() works in order of dependence: accounts first, because friend requests, setups and logs are
 * keyed by the ids that createAccount() returns, then setups, then logs that refer to a setup by
 * its computed identifier. A step whose result is checked here throws when refused, so a gap in
 * the data does not pass unnoticed.
 */
#include "store/demo_seed.h"

#include "store/lap_figures.h"
#include "support/secure_random.h"
#include "support/upload_file.h"

#include <gendata.h>
#include <openssl/evp.h>

#include <array>
#include <map>
#include <random>
#include <stdexcept>

namespace service {

namespace {

} // namespace

DemoSeed::DemoSeed(AccountStore &accounts, SetupStore &setups, FriendStore &friends,
                   MotecStore &motec)
    : accounts_(accounts), setups_(setups), friends_(friends), motec_(motec)
{
}

// Turns each digest byte into two lower-case hex digits, so the 16 bytes of an MD5 give 32
// characters.
std::string DemoSeed::md5Hex(const std::string &text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 failed");
    }
    static const char *const hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0x3a becomes "3a".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0f]);
    }
    return out;
}

bool DemoSeed::run()
{
    // The first demo user stands for the whole set: if that account exists, nothing is added.
    if (accounts_.exists(gendata::demoUsers().front())) {
        return false;
    }
    std::map<std::string, std::int64_t> ids;
    for (const std::string &name : gendata::demoUsers()) {
        const auto created = accounts_.createAccount(name, "demo");
        if (created.outcome != AccountStore::Outcome::Done) {
            throw std::runtime_error("demo user could not be made: " + name);
        }
        ids[name] = created.id;
    }

    // The id of the relation a friend request stored; on the fresh demo users every
    // request is stored.
    const auto request = [&](const char *from, const char *to) {
        // at() throws for a name that has no account, where operator[] would quietly ask in the
        // name of user 0.
        const auto result = friends_.request(ids.at(from), to);
        if (result.outcome != FriendStore::RequestOutcome::Stored) {
            throw std::runtime_error(std::string("demo friend request refused: ") + from + " to " +
                                     to);
        }
        return result.relationId;
    };

    // Seen from alice: bob a friend, carol asked by her, dave asking her, erin declined.
    friends_.change(ids.at("bob"), request("alice", "bob"), 1);
    // No change() follows, so this request and the next stay pending; alice's list shows carol as
    // 0 and dave as 3.
    request("alice", "carol");
    request("dave", "alice");
    // alice is the one asked here, and status 2 from her side declines the open request.
    friends_.change(ids.at("alice"), request("erin", "alice"), 2);
    friends_.change(ids.at("carol"), request("bob", "carol"), 1);

    // Every user publishes setups under each policy; the identifier is the one the
    // program computes for the file, the MD5 of name, content and track.
    const auto published = gendata::demoSetups();
    // The pointers lead into `published`, which must therefore stay alive and unchanged until the
    // logs below are made.
    std::map<std::string, std::vector<const gendata::SetupFile *>> everyoneSetups;
    for (const auto &[owner, policy, file] : published) {
        const std::string setupId = md5Hex(file.name + file.content + file.track);
        setups_.save(ids[owner],
                     SetupFields{setupId, file.name, file.track, file.car, file.content});
        // The fields passed to save() carry no policy, so it is set on the stored setup by a
        // second call with the same identifier.
        setups_.setPolicy(ids[owner], setupId, policy);
        if (policy == "everyone") {
            everyoneSetups[owner].push_back(&file);
        }
    }

    // bob and carol sent a log each, with its lap figures, for one of alice's shared setups.
    std::mt19937 rng(7);
    // Raised inside the loop while the file name is made, so bob's log is named with 1 and carol's
    // with 2, and lapRun() below sees the raised value.
    int session = 1;
    for (const char *uploader : {"bob", "carol"}) {
        // alice must have at least one setup under "everyone", as front() needs a list that is not
        // empty. Both uploaders get the same setup.
        const gendata::SetupFile &setup = *everyoneSetups["alice"].front();
        const std::string setupId = md5Hex(setup.name + setup.content + setup.track);
        const std::string name = gendata::motecName(rng, setup.track, setup.car, session++) + ".ld";
        UploadFile log(motec_.incomingPath());
        std::string bytes(4096, '\0');
        for (auto &byte : bytes) {
            byte = static_cast<char>(rng() & 0xff);
        }
        // `session` is already raised here: bob's run gets 8 + 2 * 3 = 14 and carol's 8 + 3 * 3 =
        // 17.
        const gendata::LapRun run = gendata::lapRun(rng, setup.track, 8 + session * 3);
        bytes = gendata::motecLd({.date = "10/09/2024",
                                  .time = "18:59:58",
                                  .driver = uploader,
                                  .vehicle = setup.car,
                                  .venue = setup.track},
                                 std::move(bytes));
        // The file must be finished before keep() takes it by its path.
        if (!log.write(bytes) || !log.finish()) {
            throw std::runtime_error("cannot write demo MoTeC log");
        }
        std::string problem;
        // The figures pass the same strict check that keep() expects of its callers, and it is the
        // rewritten form that gets stored.
        const auto laps = LapFigures::canonical(gendata::lapFiguresJson(run), problem);
        if (!laps) {
            throw std::runtime_error("demo lap figures refused: " + problem);
        }
        motec_.keep(log.path(), ids[uploader], ids["alice"], setupId, name, log.size(), laps);
    }
    return true;
}

} // namespace service
