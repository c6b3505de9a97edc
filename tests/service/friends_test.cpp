// Friend relations: friends/getFriends.php, friends/request.php and friends/change.php.
#include "service_fixture.h"

using namespace servicetest;

// Checks how a friend relation between two users is created, reported and changed, judged by the
// service's replies. Tests build a relation with request(), move it on with change() and read it
// back with statusSeenBy(), which asks as one given user because the two sides can be told
// different things. A pending request reads "0" to the asker and "3" to the asked user, while "1"
// (accepted) and "2" (ended) read the same to both.
class Friends : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        alice = signUp("alice");
        bob = signUp("bob");
        carol = signUp("carol");
    }

    Reply request(const Session &from, const std::string &name)
    {
        return call("/tuneshelf/friends/request.php", {{"username", name}}, from);
    }
    Reply change(const Session &by, const std::string &relation, const std::string &status)
    {
        return call("/tuneshelf/friends/change.php", {{"id", relation}, {"status", status}}, by);
    }
    // The status of the relation with `other`, as `of` is told it; "" when none.
    std::string statusSeenBy(const Session &of, const Session &other)
    {
        for (const auto &relation : call("/tuneshelf/friends/getFriends.php", {}, of).json()) {
            if (relation["user_id"] == other.idText()) {
                return relation["status"];
            }
        }
        return "";
    }

    // A refusal: a list whose first object's first member is the number 0, with "error".
    static void expectRefused(const Reply &reply)
    {
        expectJsonOk(reply);
        const Json json = reply.json();
        // ASSERT leaves only this helper, so the calling test carries on; it keeps json[0] below
        // from being read on an empty list.
        ASSERT_TRUE(json.is_array() && !json.empty() && json[0].is_object()) << reply.body;
        // The type is checked apart because the comparison with 0 would also accept 0.0.
        EXPECT_TRUE(json[0].begin().value().is_number_integer());
        EXPECT_EQ(json[0].begin().value(), 0) << reply.body;
        EXPECT_TRUE(json[0]["error"].is_string()) << reply.body;
    }
    // Passes on any first member other than the number 0, so an id sent as text counts as stored
    // too.
    static void expectStored(const Reply &reply)
    {
        expectJsonOk(reply);
        const Json json = reply.json();
        ASSERT_TRUE(json.is_array() && !json.empty() && json[0].is_object()) << reply.body;
        EXPECT_NE(json[0].begin().value(), 0) << reply.body;
    }

    Session alice, bob, carol;
};

TEST_F(Friends, StatusIsToldFromEachSideWithMembersInOrder)
{
    // The mixed case shows that names are matched without regard to case; the list below still
    // gives "bob".
    expectStored(request(alice, "BoB"));
    const Reply reply = call("/tuneshelf/friends/getFriends.php", {}, alice);
    expectJsonOk(reply);
    const Json list = reply.json();
    ASSERT_EQ(list.size(), 1u);
    for (const auto &[key, value] : list[0].items()) {
        if (key != "last_change") {
            EXPECT_TRUE(value.is_string()) << key;
        }
    }
    EXPECT_EQ(keysOf(list[0]),
              (std::vector<std::string>{"user_id", "id", "status", "username", "last_change"}));
    EXPECT_EQ(list[0]["user_id"], bob.idText());
    EXPECT_EQ(list[0]["username"], "bob");
    EXPECT_EQ(relationIdWith(alice, bob), relationIdWith(bob, alice));

    EXPECT_EQ(statusSeenBy(alice, bob), "0");
    EXPECT_EQ(statusSeenBy(bob, alice), "3");
    expectStored(change(bob, relationIdWith(bob, alice), "1"));
    EXPECT_EQ(statusSeenBy(alice, bob), "1");
    EXPECT_EQ(statusSeenBy(bob, alice), "1");
    expectStored(change(alice, relationIdWith(alice, bob), "2"));
    EXPECT_EQ(statusSeenBy(alice, bob), "2");
    EXPECT_EQ(statusSeenBy(bob, alice), "2");
    EXPECT_EQ(statusSeenBy(alice, carol), "");
}

// The asker and an outsider use the right relation id, so their refusals come from who they are;
// bob's identical change then succeeds.
TEST_F(Friends, OnlyTheAskedUserAccepts)
{
    request(alice, "bob");
    const std::string relation = relationIdWith(alice, bob);
    expectRefused(change(alice, relation, "1"));
    expectRefused(change(carol, relation, "1"));
    EXPECT_EQ(statusSeenBy(alice, bob), "0");
    expectStored(change(bob, relation, "1"));
    EXPECT_EQ(statusSeenBy(alice, bob), "1");
}

TEST_F(Friends, EitherSideDeclinesOrRemovesAndDeclinedIsFinal)
{
    struct Case {
        const char *what;
        bool acceptFirst;
        bool byAsker;
    };
    const std::vector<Case> cases = {{"asked user declines", false, false},
                                     {"asker withdraws", false, true},
                                     {"asked user removes friend", true, false},
                                     {"asker removes friend", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer difference is the index of the case, giving asker0 to asker3. Each case
        // needs a new asker because an ended relation with carol cannot be reopened.
        const Session asker = signUp(std::string("asker") + std::to_string(&c - cases.data()));
        request(asker, "carol");
        const std::string relation = relationIdWith(asker, carol);
        if (c.acceptFirst) {
            expectStored(change(carol, relation, "1"));
        }
        expectStored(change(c.byAsker ? asker : carol, relation, "2"));
        EXPECT_EQ(statusSeenBy(asker, carol), "2");
        EXPECT_EQ(statusSeenBy(carol, asker), "2");
        // Carol, as the asked user, could accept a pending request, so this refusal comes from the
        // relation having ended.
        expectRefused(change(carol, relation, "1"));
        expectRefused(change(asker, relation, "2"));
        EXPECT_EQ(statusSeenBy(carol, asker), "2");
    }
}

TEST_F(Friends, RefusedRequestsGiveAnErrorAndStoreNothing)
{
    request(alice, "bob");
    // Comparing the raw body later also catches a changed last_change, not just an added or
    // missing relation.
    const std::string before = call("/tuneshelf/friends/getFriends.php", {}, alice).body;
    struct Case {
        const Session *from;
        std::string name;
    };
    // Covers asking oneself, unknown and empty names, a repeat while pending, and bob asking back,
    // which must not count as accepting.
    const std::vector<Case> cases = {
        {&alice, "alice"},      {&alice, "ALICE"},
        {&alice, "nosuchuser"}, {&alice, ""},
        {&alice, "bob"},        {&alice, "Bob"},
        {&bob, "alice"},        {&alice, std::string(65, 'b')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from->name + " asks " + c.name);
        expectRefused(request(*c.from, c.name));
    }
    EXPECT_EQ(call("/tuneshelf/friends/getFriends.php", {}, alice).body, before);
    EXPECT_EQ(call("/tuneshelf/friends/getFriends.php", {}, carol).body, "[]");

    // After a decline the pair stays refused in both directions.
    change(bob, relationIdWith(bob, alice), "2");
    expectRefused(request(alice, "bob"));
    expectRefused(request(bob, "alice"));
}

TEST_F(Friends, ChangeRefusesUnknownRelationsAndStatuses)
{
    request(alice, "bob");
    const std::string relation = relationIdWith(alice, bob);
    // Bob may accept here, so only the value can cause the refusal. 4294967297 is 2^32 + 1, which
    // would turn into a valid "1" if cut to 32 bits.
    for (const char *status : {"0", "3", "-1", "x", "", "4294967297"}) {
        expectRefused(change(bob, relation, status));
    }
    for (const char *id : {"999", "-1", "abc", ""}) {
        expectRefused(change(bob, id, "1"));
    }
    // Still pending for bob, so none of the refused changes took effect.
    EXPECT_EQ(statusSeenBy(bob, alice), "3");
}
