// The marketplace's policy matrix: which of an owner's setups getMarketSetups.php lists
// to whom, by borrowing policy and by the friend relation between viewer and owner.
#include "service_fixture.h"

#include <algorithm>
#include <map>

using namespace servicetest;

// Sets up accounts, publishes setups under different policies, then reads the market listing as
// one viewer and compares what comes back. marketIds reduces a listing to its identifiers, while
// change ends or declines a relation on behalf of one of its two sides. Order matters in the
// tests: a relation must exist before change can look up its identifier, and a setup must be
// published before its policy can be set. The later tests alter one thing at a time and list
// again, so a stale listing shows up as a wrong entry.
class Marketplace : public ServiceTest {
protected:
    std::vector<std::string> marketIds(const Session &viewer)
    {
        auto ids = idsIn(call("/tuneshelf/getMarketSetups.php", {}, viewer));
        // The listing's own order is dropped here, so an expected list of more than one identifier
        // has to be sorted too.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    void change(const Session &by, const Session &other, const std::string &status)
    {
        const Reply reply = call("/tuneshelf/friends/change.php",
                                 {{"id", relationIdWith(by, other)}, {"status", status}}, by);
        // The result is the value of the first member in the reply's first element, whatever its
        // key. A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_EQ(reply.json()[0].begin().value(), 1) << reply.body;
    }
};

TEST_F(Marketplace, PolicyMatrix)
{
    const Session owner = signUp("owner");
    const auto nobody = publish(owner, 1, "nobody").id;
    const auto friends = publish(owner, 2, "friends").id;
    const auto everyone = publish(owner, 3, "everyone").id;

    struct Viewer {
        std::string name;
        std::string relation;
        bool seesFriends;
    };
    // The names double as user names, which is why the requests below can spell out "requested"
    // and "declined".
    const std::vector<Viewer> viewers = {
        {"friend-asked", "accepted, owner asked", true},
        {"friend-asking", "accepted, viewer asked", true},
        {"requested", "open, owner asked", false},
        {"requesting", "open, viewer asked", false},
        {"declined", "declined", false},
        {"removed", "accepted, then removed", false},
        {"stranger", "none", false},
    };
    std::map<std::string, Session> sessions;
    for (const auto &viewer : viewers) {
        sessions[viewer.name] = signUp(viewer.name);
    }
    // The first argument is the side that asks. Both directions are made because an accepted
    // relation has to count whoever asked.
    befriend(owner, sessions["friend-asked"]);
    befriend(sessions["friend-asking"], owner);
    call("/tuneshelf/friends/request.php", {{"username", "requested"}}, owner);
    call("/tuneshelf/friends/request.php", {{"username", "owner"}}, sessions["requesting"]);
    call("/tuneshelf/friends/request.php", {{"username", "declined"}}, owner);
    // The asked side answers an open request with "2"; two lines down the same status ends a
    // friendship already accepted.
    change(sessions["declined"], owner, "2");
    befriend(owner, sessions["removed"]);
    change(owner, sessions["removed"], "2");

    std::vector<std::string> all = {nobody, friends, everyone};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(marketIds(owner), all) << "the owner sees every own setup";
    for (const auto &viewer : viewers) {
        // A stranger expects only the "everyone" setup, friend-asked that one and the "friends"
        // setup. The "nobody" setup is expected for no viewer but its owner.
        std::vector<std::string> expected = {everyone};
        if (viewer.seesFriends) {
            expected.push_back(friends);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(marketIds(sessions[viewer.name]), expected) << viewer.relation;
    }
}

TEST_F(Marketplace, EntriesCarryTheSharersNameWithMembersInReadingOrder)
{
    const Session owner = signUp("owner");
    const Session viewer = signUp("viewer");
    const PublishedSetup setup = publish(owner, 4, "everyone");
    const Reply reply = call("/tuneshelf/getMarketSetups.php", {}, viewer);
    expectJsonOk(reply);
    const Json list = reply.json();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(keysOf(list[0]), (std::vector<std::string>{"content", "id", "name", "track",
                                                         "username", "borrowing_policy"}));
    EXPECT_EQ(list[0]["content"], setup.content);
    EXPECT_EQ(list[0]["name"], setup.name);
    EXPECT_EQ(list[0]["track"], setup.track);
    EXPECT_EQ(list[0]["username"], "owner");
    EXPECT_EQ(list[0]["borrowing_policy"], "everyone");
}

TEST_F(Marketplace, PolicyAndFriendshipChangesShowAtOnce)
{
    const Session owner = signUp("owner");
    const Session viewer = signUp("viewer");
    const auto id = publish(owner, 5, "everyone").id;
    EXPECT_EQ(marketIds(viewer), std::vector<std::string>{id});

    setPolicy(owner, id, "friends");
    EXPECT_TRUE(marketIds(viewer).empty());
    befriend(viewer, owner);
    EXPECT_EQ(marketIds(viewer), std::vector<std::string>{id});
    // The policy is still "friends", so only the ended relation can take the setup away.
    change(viewer, owner, "2");
    EXPECT_TRUE(marketIds(viewer).empty());

    setPolicy(owner, id, "everyone");
    EXPECT_EQ(marketIds(viewer), std::vector<std::string>{id});
    ASSERT_EQ(call("/tuneshelf/removeSetup.php", {{"id", id}}, owner).status, 200);
    EXPECT_TRUE(marketIds(viewer).empty());
}

TEST_F(Marketplace, EveryChangeOfASetupShowsInTheNextListing)
{
    // Listings are made from texts kept per setup: each change must reach the next one.
    const Session owner = signUp("owner");
    const Session viewer = signUp("viewer");
    PublishedSetup setup = publish(owner, 7, "everyone");
    const PublishedSetup other = publish(owner, 8, "everyone");
    // Asks for a new listing on every call, so each check sees the state after the latest change.
    // A setup that is not listed gives a null value.
    const auto entryOf = [&](const std::string &id) {
        for (const auto &entry : call("/tuneshelf/getMarketSetups.php", {}, viewer).json()) {
            if (entry["id"] == id) {
                return entry;
            }
        }
        return Json();
    };
    ASSERT_EQ(entryOf(setup.id)["content"], setup.content);

    // The escapes and the final line break must come back unchanged, which parsing and rewriting
    // the content would not ensure.
    setup.content = "{\"carName\": \"changed \\u00e9 \\\"quoted\\\"\"}\n";
    setup.name = "Renamed.json";
    ASSERT_EQ(save(owner, setup).status, 200);
    EXPECT_EQ(entryOf(setup.id)["content"], setup.content);
    EXPECT_EQ(entryOf(setup.id)["name"], "Renamed.json");

    setPolicy(owner, setup.id, "friends");
    EXPECT_TRUE(entryOf(setup.id).is_null());
    befriend(owner, viewer);
    EXPECT_EQ(entryOf(setup.id)["borrowing_policy"], "friends");

    ASSERT_EQ(call("/tuneshelf/removeSetup.php", {{"id", setup.id}}, owner).status, 200);
    EXPECT_TRUE(entryOf(setup.id).is_null());
    ASSERT_EQ(save(owner, setup).status, 200);
    // The viewer is a friend by now, so a leftover "friends" policy would still list the setup.
    EXPECT_TRUE(entryOf(setup.id).is_null()) << "published anew, as \"nobody\"";
    setPolicy(owner, setup.id, "everyone");
    EXPECT_EQ(entryOf(setup.id)["content"], setup.content);
    EXPECT_EQ(entryOf(other.id)["content"], other.content);

    // The same texts after a restart, when they are made on first use.
    const std::string before = call("/tuneshelf/getMarketSetups.php", {}, viewer).body;
    restart();
    const Reply after = call("/tuneshelf/getMarketSetups.php", {}, viewer);
    expectJsonOk(after);
    // Whole bodies are compared, so the order of the entries must survive the restart too.
    EXPECT_EQ(after.body, before);
}
