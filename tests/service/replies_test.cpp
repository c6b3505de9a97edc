// Validators and compression of the replies: the four lists and the car icons carry an ETag
// made from what they show; a request that names it is answered 304 without a body until
// the list changes, on every instance of one database; and JSON replies, the marketplace
// included, come compressed to the clients that accept gzip.
#include "service_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace servicetest;

namespace {

const std::string kOwn = "/tuneshelf/getMySetups.php";
const std::string kMarket = "/tuneshelf/getMarketSetups.php";
const std::string kFriends = "/tuneshelf/friends/getFriends.php";
const std::string kUploads = "/tuneshelf/getMotec.php";

// One gzip member inflated, its CRC and length checked by zlib; nothing when the bytes are
// not exactly one valid member.
std::optional<std::string> gunzip(const std::string &bytes)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib accept a gzip wrapper only; a bare zlib stream
    // fails.
    if (inflateInit2(&stream, MAX_WBITS + 16) != Z_OK) {
        return std::nullopt;
    }
    std::string out;
    char buffer[16384];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    int result = Z_OK;
    // Each pass hands out an empty buffer and keeps what was filled. Input that ends too early
    // makes inflate() return Z_BUF_ERROR once it can do no more, which ends the loop as well.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    // Input left over after the member's end counts as a failure, so trailing bytes are caught
    // too.
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole ? std::optional<std::string>(out) : std::nullopt;
}

} // namespace

// Gives each test three signed-up users with no relations made here between them; a test builds
// the friendships and setups that its lists need.
class Replies : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        alice = signUp("alice");
        bob = signUp("bob");
        carol = signUp("carol");
    }

    // Posts with the user's token to a list's address. `through` selects another instance's
    // client; null means the fixture's own.
    Reply ask(const std::string &path, const Session &who, const Fields &headers = {},
              ServiceClient *through = nullptr)
    {
        return (through ? *through : *client_).post(path, {{"token", who.token}}, headers);
    }

    // The list's validator; that validator is answered "not modified" before `change` and,
    // unless the change alters the list, after it.
    void expectStep(const std::string &path, const Session &viewer, const std::string &what,
                    bool alters, const std::function<void()> &change)
    {
        SCOPED_TRACE(path + " of " + viewer.name + ": " + what);
        const Reply before = ask(path, viewer);
        // A failed ASSERT leaves only this function, so the test goes on with its next step.
        ASSERT_EQ(before.status, 200) << before.body;
        const std::string tag = before.header("ETag");
        // rfind() from position 0 yields 0 only when the tag starts with W/", the mark of a weak
        // validator.
        ASSERT_EQ(tag.rfind("W/\"", 0), 0u) << tag;
        const Reply unchanged = ask(path, viewer, {{"If-None-Match", tag}});
        EXPECT_EQ(unchanged.status, 304);
        EXPECT_TRUE(unchanged.body.empty());
        EXPECT_EQ(unchanged.header("ETag"), tag);

        // The change runs between two requests that carry the same old tag, so the second answer
        // depends on the change alone.
        change();
        const Reply after = ask(path, viewer, {{"If-None-Match", tag}});
        if (alters) {
            EXPECT_EQ(after.status, 200);
            EXPECT_NE(after.header("ETag"), tag);
            // The body must differ as well: a new tag on an unchanged list would be a needless
            // resend, and this catches a step that altered nothing visible.
            EXPECT_NE(after.body, before.body);
        } else {
            // This branch catches validators that depend on too much, such as one that moves with
            // every write to the database.
            EXPECT_EQ(after.status, 304) << after.body;
        }
    }

    void upload(const Session &from, const std::string &setupId, const std::string &name)
    {
        const Reply reply =
            client_->uploadMotec(name, std::string(2048, 'm'), setupId, from.idText(), from.token);
        ASSERT_EQ(reply.status, 200) << reply.body;
    }

    Session alice, bob, carol;
};

TEST_F(Replies, EachListIsNotModifiedUntilWhatItShowsChanges)
{
    const PublishedSetup first = publish(alice, 1, "friends");
    PublishedSetup second;
    // A blank before the last closing brace makes a text that differs from the published one while
    // the setup keeps its id.
    PublishedSetup edited = first;
    edited.content.insert(edited.content.rfind('}'), " ");

    // Own setups: alice's rows, whatever others do.
    expectStep(kOwn, alice, "a second setup", true, [&] { second = publish(alice, 2); });
    // `second` was filled in by the step before, so these steps depend on their order.
    expectStep(kOwn, alice, "a policy", true, [&] { setPolicy(alice, second.id, "everyone"); });
    expectStep(kOwn, alice, "a new text", true,
               [&] { ASSERT_EQ(save(alice, edited).status, 200); });
    expectStep(kOwn, alice, "another user's setup", false, [&] { publish(bob, 3, "everyone"); });
    // This friendship also gives alice a relation, yet her own setups must not show it.
    expectStep(kOwn, alice, "a friend", false, [&] { befriend(alice, carol); });
    expectStep(kOwn, alice, "a setup taken offline", true, [&] {
        ASSERT_EQ(call("/tuneshelf/removeSetup.php", {{"id", second.id}}, alice).status, 200);
    });

    // The marketplace: what bob may borrow, and who his friends are.
    expectStep(kMarket, bob, "a friend who shares with friends", true,
               [&] { befriend(bob, alice); });
    expectStep(kMarket, bob, "a shared setup saved again", true, [&] {
        // One more blank than in the save above, so this save brings a text that differs from the
        // stored one.
        edited.content.insert(edited.content.rfind('}'), " ");
        ASSERT_EQ(save(alice, edited).status, 200);
    });
    expectStep(kMarket, bob, "a setup kept private", false, [&] { publish(carol, 4); });
    expectStep(kMarket, bob, "a friendship of others", false, [&] {
        // dave is new and neither he nor carol is bob's friend here, so their friendship opens no
        // setup to bob.
        const Session dave = signUp("dave");
        befriend(carol, dave);
    });
    expectStep(kMarket, bob, "a setup shared with everyone", true,
               [&] { publish(carol, 5, "everyone"); });
    // alice's remaining setup is shared with friends only, so ending the friendship takes it out
    // of bob's marketplace, while carol's setup for everyone stays.
    expectStep(kMarket, bob, "a friend no more", true, [&] {
        call("/tuneshelf/friends/change.php", {{"id", relationIdWith(bob, alice)}, {"status", "2"}},
             bob);
    });

    // Friends: bob's relations.
    expectStep(kFriends, bob, "a request", true, [&] {
        call("/tuneshelf/friends/request.php", {{"username", "bob"}}, carol);
    });
    // bob answers the request carol made in the step before; without it there would be no relation
    // to look up.
    expectStep(kFriends, bob, "an answer", true, [&] {
        call("/tuneshelf/friends/change.php", {{"id", relationIdWith(bob, carol)}, {"status", "1"}},
             bob);
    });
    // The setup may reach bob's marketplace, now that carol is his friend, but his list of friends
    // has to stay the same.
    expectStep(kFriends, bob, "a setup", false, [&] { publish(carol, 6, "friends"); });

    // Uploads: bob's MoTeC logs.
    expectStep(kUploads, bob, "an upload", true,
               [&] { upload(bob, sampleSetup(6).id, "bob-monza.ld"); });
    // The uploads are listed per user, so alice's log must leave bob's validator alone.
    expectStep(kUploads, bob, "another user's upload", false,
               [&] { upload(alice, sampleSetup(5).id, "alice-monza.ld"); });
}

TEST_F(Replies, ARowNumberGivenAgainIsNotTakenForTheSetupThatHadIt)
{
    // On SQLite the last row's number is given to the next setup saved after it is removed:
    // the validators must still tell the two setups apart.
    publish(bob, 10, "everyone");
    // This has to be the newest row, since only the last row's number is handed out again after a
    // removal.
    const PublishedSetup last = publish(alice, 11, "everyone");
    expectStep(kOwn, alice, "the last setup replaced by another of the same car", true, [&] {
        call("/tuneshelf/removeSetup.php", {{"id", last.id}}, alice);
        PublishedSetup other = sampleSetup(12);
        // Car and policy are made equal to those of the removed setup, so a validator built from
        // row number, car and policy could not tell the two apart.
        other.car = last.car;
        ASSERT_EQ(save(alice, other).status, 200);
        setPolicy(alice, other.id, "everyone");
    });
    const PublishedSetup shared = publish(alice, 13, "everyone");
    // Seed 13 is used for both setups, so the published content is the same and the owner is what
    // differs.
    expectStep(kMarket, bob, "the same file published by another owner in its place", true, [&] {
        call("/tuneshelf/removeSetup.php", {{"id", shared.id}}, alice);
        publish(carol, 13, "everyone");
    });
}

TEST_F(Replies, InstancesOnOneDatabaseGiveTheSameValidators)
{
    publish(alice, 1, "everyone");
    befriend(alice, bob);
    upload(bob, sampleSetup(1).id, "bob.ld");
    // The second instance starts after the data is made. It has seen none of the changes happen,
    // so its validators can agree only if they come from what the database holds.
    startSecondInstance();
    for (const auto &[path, viewer] : std::vector<std::pair<std::string, Session>>{
             {kOwn, alice}, {kMarket, bob}, {kFriends, bob}, {kUploads, bob}}) {
        SCOPED_TRACE(path);
        const Reply first = ask(path, viewer);
        // The first instance's tag is sent to the second: a 304 shows that both derive the same
        // validator for the same list.
        const Reply second =
            ask(path, viewer, {{"If-None-Match", first.header("ETag")}}, secondClient_.get());
        EXPECT_EQ(second.status, 304);
        EXPECT_EQ(second.header("ETag"), first.header("ETag"));
    }
    // A change through the second instance shows at the first.
    const std::string before = ask(kMarket, bob).header("ETag");
    // The policy goes from everyone to friends. bob is alice's friend and keeps seeing the setup,
    // so the validator has to cover the policy and not just which setups are listed.
    secondClient_->post(
        "/tuneshelf/setSharinginfo.php",
        {{"id", sampleSetup(1).id}, {"borrowing_policy", "friends"}, {"token", alice.token}});
    // The first instance served this list just before the change, so anything it kept in memory
    // has to be recognised as out of date.
    const Reply changed = ask(kMarket, bob, {{"If-None-Match", before}});
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(changed.header("ETag"), before);
    EXPECT_EQ(changed.header("ETag"), ask(kMarket, bob, {}, secondClient_.get()).header("ETag"));
}

TEST_F(Replies, CarIconsAreNotModifiedOnceFetched)
{
    // The icon's file name is not fixed in the test but taken from the service's answer for this
    // car.
    const Json icon = call("/tuneshelf/getCarIcons.php", {{"carname", "bmw_m4_gt3"}}, alice).json();
    const std::string path = "/resources/tuneshelf/icons/" + icon.value("picture", "") + ".png";
    const Reply first = client_->get(path);
    ASSERT_EQ(first.status, 200);
    const std::string tag = first.header("ETag");
    // With an empty tag the conditional request below would prove nothing.
    ASSERT_FALSE(tag.empty());
    const Reply again = client_->get(path, {{"If-None-Match", tag}});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    // A tag that is not the icon's own must bring the whole image again.
    EXPECT_EQ(client_->get(path, {{"If-None-Match", "\"icon1-other\""}}).status, 200);
}

TEST_F(Replies, CompressedForClientsThatAcceptGzip)
{
    // The client must hand over the body as received, because gunzip() below needs the compressed
    // bytes.
    client_->setInflate(false);
    const auto inflatesTo = [](const Reply &reply, const std::string &plain) {
        const auto inflated = gunzip(reply.body);
        // `inflated` is tested before it is dereferenced, so a body that is not valid gzip gives
        // false.
        return reply.header("Content-Encoding") == "gzip" && inflated && *inflated == plain;
    };
    // An empty marketplace is one valid gzip member too.
    EXPECT_TRUE(inflatesTo(ask(kMarket, bob, {{"Accept-Encoding", "gzip"}}), "[]"));

    // Many setups, some saved twice (their kept texts made anew), shared with bob.
    for (int seed = 1; seed <= 30; ++seed) {
        // Odd seeds belong to alice and even ones to carol, 15 each; all are open to everyone, so
        // bob's marketplace shows the 30.
        publish(seed % 2 ? alice : carol, seed, "everyone");
    }
    // Takes seeds 1, 8, 15, 22 and 29. The owner is chosen by the same rule as above, so each
    // setup is saved again by the user who published it.
    for (int seed = 1; seed <= 30; seed += 7) {
        PublishedSetup again = sampleSetup(seed);
        again.content.insert(again.content.rfind('}'), "  ");
        ASSERT_EQ(save(seed % 2 ? alice : carol, again).status, 200);
    }

    struct Case {
        std::string acceptEncoding;
        bool gzip;
    };
    // A weight of zero refuses a coding, and an entry that names gzip outweighs the wildcard: "*"
    // alone allows it, "*, gzip;q=0" does not.
    const std::vector<Case> cases = {
        {"gzip", true},
        {"gzip, deflate, br", true},
        {"deflate, gzip;q=0.5", true},
        {"*", true},
        {"x-gzip", true},
        {"identity", false},
        {"gzip;q=0", false},
        {"br", false},
        {"*, gzip;q=0", false},
    };
    // carol makes no friends in this test, so her list stays short and exercises the branch for
    // small replies.
    for (const auto &[path, viewer] : std::vector<std::pair<std::string, Session>>{
             {kMarket, bob}, {kOwn, alice}, {kFriends, carol}}) {
        // The uncompressed reply is the reference for body and validator in the cases below.
        const Reply plain = ask(path, viewer, {{"Accept-Encoding", "identity"}});
        ASSERT_EQ(plain.status, 200);
        ASSERT_TRUE(plain.header("Content-Encoding").empty());
        for (const auto &[acceptEncoding, gzip] : cases) {
            SCOPED_TRACE(path + " for " + viewer.name + ", Accept-Encoding: " + acceptEncoding);
            const Reply reply = ask(path, viewer, {{"Accept-Encoding", acceptEncoding}});
            EXPECT_EQ(reply.status, 200);
            // The header is expected on uncompressed replies too, since a cache has to know that
            // another client may get a different coding.
            EXPECT_EQ(reply.header("Vary"), "Accept-Encoding");
            // The same list either way, with the same (weak) validator.
            EXPECT_EQ(reply.header("ETag"), plain.header("ETag"));
            // Lists under 1024 bytes are expected uncompressed, except the marketplace, which is
            // compressed at any size: its two bytes "[]" came as gzip above.
            const bool small = plain.body.size() < 1024 && path != kMarket;
            if (gzip && !small) {
                EXPECT_TRUE(inflatesTo(reply, plain.body));
                // The size is checked only for long bodies, where repeated keys give compression
                // something to work on.
                if (plain.body.size() > 10000) {
                    EXPECT_LT(reply.body.size(), plain.body.size() / 2);
                }
            } else {
                EXPECT_TRUE(reply.header("Content-Encoding").empty());
                EXPECT_EQ(reply.body, plain.body);
            }
            // The tag came with the uncompressed reply, yet it must be accepted whatever coding is
            // asked for: it names the list, not its bytes.
            const Reply notModified =
                ask(path, viewer,
                    {{"Accept-Encoding", acceptEncoding}, {"If-None-Match", plain.header("ETag")}});
            EXPECT_EQ(notModified.status, 304);
            EXPECT_TRUE(notModified.body.empty());
        }
    }
}

// The list that changes make of a kept list: whole objects as sent, names looked up in the
// kept list by "username" and "id".
Json rebuilt(const Json &kept, const Json &changes)
{
    // The result follows the order of `changes`, so moved and dropped setups come out right. With
    // A and B kept, the changes [B's name, new C] give B, C.
    Json list = Json::array();
    for (const auto &element : changes) {
        if (element.is_object()) {
            list.push_back(element);
            continue;
        }
        bool found = false;
        for (const auto &object : kept) {
            if (object["username"] == element[0] && object["id"] == element[1]) {
                // There is no early exit: if two kept setups shared a name, both would be added
                // and the comparison with the full list would fail.
                list.push_back(object);
                found = true;
            }
        }
        EXPECT_TRUE(found) << element.dump();
    }
    return list;
}

TEST_F(Replies, ListsComeAsChangesToClientsThatAskSo)
{
    publish(alice, 1, "everyone");
    const PublishedSetup edited = publish(alice, 2, "everyone");
    publish(carol, 3, "everyone");
    // The wanted method stands second and carries a weight, so the service has to read the header
    // as a list instead of comparing it whole.
    const Fields asksChanges = {{"A-IM", "gzip, tuneshelf-keys;q=0.5"}};
    for (const auto &[path, viewer] :
         std::vector<std::pair<std::string, Session>>{{kOwn, alice}, {kMarket, bob}}) {
        SCOPED_TRACE(path);
        const Reply before = ask(path, viewer);
        const std::string tag = before.header("ETag");
        Fields named = asksChanges;
        named.emplace_back("If-None-Match", tag);
        // With nothing changed, the answer is 304 even for a client that asks for changes.
        EXPECT_EQ(ask(path, viewer, named).status, 304);

        // The second pass saves the very text the first one saved, and the setup is still expected
        // whole: a save counts as a change even when the text is equal.
        PublishedSetup again = sampleSetup(2);
        again.content.insert(again.content.rfind('}'), " ");
        ASSERT_EQ(save(alice, again).status, 200);
        publish(alice, 4, "everyone");
        // Asked for after the changes and without conditions, this is the list the client should
        // arrive at.
        const Reply plain = ask(path, viewer);
        const Reply changes = ask(path, viewer, named);
        ASSERT_EQ(changes.status, 226) << changes.body;
        EXPECT_EQ(changes.header("IM"), "tuneshelf-keys");
        // Names the list that the changes apply to; a client holding a different one could not use
        // them.
        EXPECT_EQ(changes.header("Delta-Base"), tag);
        EXPECT_EQ(changes.header("ETag"), plain.header("ETag"));
        const Json delta = changes.json();
        // Applying the changes to the list fetched first must give the new list exactly, order
        // included.
        EXPECT_EQ(rebuilt(before.json(), delta), plain.json());
        // Only the changed setups come whole: the one saved again and the new one.
        std::vector<std::string> whole;
        for (const auto &element : delta) {
            if (element.is_object()) {
                whole.push_back(element["id"]);
            }
        }
        // Both sides are sorted because only the set of ids matters here; the order was checked by
        // the comparison above.
        std::sort(whole.begin(), whole.end());
        std::vector<std::string> changed = {edited.id, sampleSetup(4).id};
        std::sort(changed.begin(), changed.end());
        EXPECT_EQ(whole, changed);

        // Without A-IM, without a validator, or with one of another kind: the whole list,
        // byte for byte.
        EXPECT_EQ(ask(path, viewer, {{"If-None-Match", tag}}).body, plain.body);
        EXPECT_EQ(ask(path, viewer, asksChanges).body, plain.body);
        Fields foreign = asksChanges;
        foreign.emplace_back("If-None-Match", "W/\"market1-0123\"");
        const Reply other = ask(path, viewer, foreign);
        EXPECT_EQ(other.status, 200);
        EXPECT_EQ(other.body, plain.body);
        // Removes setup 4 so that the next pass can publish it as new again.
        call("/tuneshelf/removeSetup.php", {{"id", sampleSetup(4).id}}, alice);
    }
}

TEST_F(Replies, RevisionsOfAnOlderDatabaseStayBelowLaterChanges)
{
    publish(alice, 1, "everyone");
    const PublishedSetup second = publish(alice, 2, "everyone");
    // The database as the step before made it: revisions counted per setup.
    service_->stop();
    // Dropping the table and setting the version back makes the next start run its upgrade. Both
    // setups get revision 40, as counters kept per setup could well be equal.
    for (const char *sql : {"DROP TABLE setup_changes", "UPDATE schema_version SET version = 3",
                            "UPDATE setups SET revision = 40"}) {
        changeData(dataDir(), sql);
    }
    restart();
    // The shared counter has to start from the highest revision present, here 40; a lower start
    // would give later changes numbers already passed.
    EXPECT_EQ(queryColumn(dataDir(), "SELECT last FROM setup_changes"),
              std::vector<std::string>{"40"});
    // The tag is taken before the policy changes, so it names the base for the changes asked for
    // below.
    const std::string tag = ask(kMarket, bob).header("ETag");
    setPolicy(alice, second.id, "friends");
    // Two changes take the counter from 40 to 41 and 42, and the second setup ends at 42. The
    // policy returns to everyone because bob, who is no friend of alice, must see both setups.
    setPolicy(alice, second.id, "everyone");
    EXPECT_EQ(queryColumn(dataDir(), "SELECT revision FROM setups ORDER BY revision"),
              (std::vector<std::string>{"40", "42"}));
    // The list kept after the upgrade takes the changed setup whole, the other by name.
    const Reply changes = ask(kMarket, bob, {{"A-IM", "tuneshelf-keys"}, {"If-None-Match", tag}});
    ASSERT_EQ(changes.status, 226);
    const Json delta = changes.json();
    ASSERT_EQ(delta.size(), 2u);
    // The order of the two is left open, so the check takes whichever element is an object; the
    // next line expects the other to be a name.
    EXPECT_EQ(delta[0].is_object() ? delta[0]["id"] : delta[1]["id"], second.id);
    EXPECT_TRUE(delta[0].is_array() || delta[1].is_array());
}
