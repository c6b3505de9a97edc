// The token matrix: every endpoint that needs a session, called without a token, with a
// forged or stale one, and with tokens that mix one user's parts with another's. Each is
// denied with the empty reply and changes nothing.
#include "service_fixture.h"

#include <filesystem>

using namespace servicetest;

namespace {

// Splits at each tilde and returns one piece: for "alice~7~abc", index 0 is "alice", 1 is "7" and
// 2 is "abc". An index past the last piece throws std::out_of_range, so a login token of an
// unexpected shape fails the test.
std::string part(const std::string &token, int index)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto tilde = token.find('~', start);
        // For the last piece `tilde` is npos; the length is then at least what remains, and substr
        // stops at the end of the text.
        parts.push_back(token.substr(start, tilde - start));
        if (tilde == std::string::npos) {
            break;
        }
        start = tilde + 1;
    }
    return parts.at(static_cast<std::size_t>(index));
}

std::string upper(std::string text)
{
    for (char &c : text) {
        // std::toupper is undefined for negative values, which a plain char can hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

// Each test starts with three accounts, a setup of alice's shared with friends, and a request from
// carol that still waits for alice's answer. The tests damage or misuse alice's and bob's sessions
// and then look at this data through valid ones.
class TokenMatrix : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        alice = signUp("alice");
        bob = signUp("bob");
        carol = signUp("carol");
        aliceSetup = publish(alice, 1, "friends");
        // carol asked alice: alice could accept it with a valid token.
        call("/tuneshelf/friends/request.php", {{"username", "alice"}}, carol);
        relation = relationIdWith(alice, carol);

        // A token of the same user name and id, made by another service's database.
        TempDir otherData;
        // Declared after otherData and therefore destroyed before it, so the folder outlives the
        // process that writes there.
        ServiceProcess other(otherData.path() / "data");
        ServiceClient otherClient(other.port());
        // alice signs up first here, as she does above, which lets both databases give her the
        // same id. Signing someone up before her above could make the ids differ, and the token
        // would then be stale for a second reason.
        otherClient.post("/tuneshelf/createAccount.php",
                         {{"username", "alice"}, {"password", "x"}});
        staleToken =
            otherClient.post("/tuneshelf/login.php", {{"username", "alice"}, {"password", "x"}})
                .json()["token"];
        other.stop();
    }

    // Fields that a valid session could act on, so that only the token decides.
    Fields fieldsFor(const std::string &path) const
    {
        // Endpoints are told apart by a case-sensitive part of their path, and the first match
        // wins. A path that matches none gets no fields; the callers add the token themselves.
        if (path.find("getCarIcons") != std::string::npos) {
            return {{"carname", "bmw_m4_gt3"}};
        }
        if (path.find("saveSetup") != std::string::npos) {
            // A save that got through would show up in alice's list, which
            // DeniedWritesChangeNothing compares.
            return {{"id", "feedfeedfeedfeedfeedfeedfeedfeed"},
                    {"user_id", alice.idText()},
                    {"track", "monza"},
                    {"car", "bmw_m4_gt3"},
                    {"name", "new.json"},
                    {"content", "{}"}};
        }
        if (path.find("removeSetup") != std::string::npos ||
            path.find("getSharinginfo") != std::string::npos) {
            return {{"id", aliceSetup.id}};
        }
        if (path.find("setSharinginfo") != std::string::npos) {
            // Differs from the "friends" the setup was published with, so a write that slips
            // through is visible.
            return {{"id", aliceSetup.id}, {"borrowing_policy", "everyone"}};
        }
        if (path.find("request") != std::string::npos) {
            return {{"username", "bob"}};
        }
        if (path.find("change") != std::string::npos) {
            // This would accept carol's waiting request and so alter alice's list of friends.
            return {{"id", relation}, {"status", "1"}};
        }
        return {};
    }

    // Pairs a label for failure messages with a token. std::nullopt means that the field is not
    // sent at all, while "" sends it empty. Most rows take alice's valid token and spoil one part:
    // if alice is 1 and bob is 2, "another user's id" is "alice~2~" with alice's secret. Call it
    // after SetUp, since it reads the sessions' tokens.
    std::vector<std::pair<std::string, std::optional<std::string>>> badTokens() const
    {
        const std::string name = part(alice.token, 0);
        const std::string id = part(alice.token, 1);
        const std::string secret = part(alice.token, 2);
        return {
            {"no token", std::nullopt},
            {"empty token", ""},
            {"not a token", "alice"},
            {"forged secret", name + "~" + id + "~" + std::string(64, 'a')},
            {"another user's secret", name + "~" + id + "~" + part(bob.token, 2)},
            {"another user's id", name + "~" + bob.idText() + "~" + secret},
            {"another user's name", "bob~" + id + "~" + secret},
            {"name in capitals", "ALICE~" + id + "~" + secret},
            {"secret in capitals", name + "~" + id + "~" + upper(secret)},
            {"extra part", alice.token + "~1"},
            {"token of another database", staleToken},
        };
    }

    Session alice, bob, carol;
    PublishedSetup aliceSetup;
    std::string relation;
    std::string staleToken;
};

TEST_F(TokenMatrix, EveryTokenEndpointDeniesEveryBadTokenWithTheEmptyReply)
{
    // An empty token here would only repeat the "empty token" row and leave the case of another
    // database untested.
    ASSERT_FALSE(staleToken.empty());
    for (const auto &endpoint : tokenEndpoints()) {
        for (const auto &[what, token] : badTokens()) {
            // The expectations below do not stop the loops, so each failure needs the endpoint and
            // the kind of token beside it.
            SCOPED_TRACE(endpoint.path + ", " + what);
            Fields fields = fieldsFor(endpoint.path);
            if (token) {
                fields.emplace_back("token", *token);
            }
            const Reply reply = client_->post(endpoint.path, fields);
            EXPECT_EQ(reply.status, 401);
            EXPECT_EQ(reply.contentType, "application/json; charset=utf-8");
            // An endpoint that returns a list is denied with an empty array, the others with an
            // empty object.
            EXPECT_EQ(reply.body, endpoint.list ? "[]" : "{}");
        }
    }
}

TEST_F(TokenMatrix, DeniedWritesChangeNothing)
{
    // Whole bodies are kept, so a change in any field or in the order counts. alice's lists show
    // saves, removals and answers to requests; bob's friends show a request sent to him, and his
    // market shows a change of sharing.
    const std::string before = call("/tuneshelf/getMySetups.php", {}, alice).body;
    const std::string friendsBefore = call("/tuneshelf/friends/getFriends.php", {}, alice).body;
    const std::string bobFriendsBefore = call("/tuneshelf/friends/getFriends.php", {}, bob).body;
    const std::string bobMarketBefore = call("/tuneshelf/getMarketSetups.php", {}, bob).body;

    for (const auto &endpoint : tokenEndpoints()) {
        for (const auto &[what, token] : badTokens()) {
            Fields fields = fieldsFor(endpoint.path);
            if (token) {
                fields.emplace_back("token", *token);
            }
            // The reply is ignored: this test looks only at the data, and the one above checks the
            // denial itself.
            client_->post(endpoint.path, fields);
        }
    }
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, alice).body, before);
    EXPECT_EQ(call("/tuneshelf/friends/getFriends.php", {}, alice).body, friendsBefore);
    EXPECT_EQ(call("/tuneshelf/friends/getFriends.php", {}, bob).body, bobFriendsBefore);
    EXPECT_EQ(call("/tuneshelf/getMarketSetups.php", {}, bob).body, bobMarketBefore);

    // The same calls with alice's own token do act, so the fields above were real ones.
    EXPECT_EQ(call("/tuneshelf/setSharinginfo.php",
                   {{"id", aliceSetup.id}, {"borrowing_policy", "everyone"}}, alice)
                  .status,
              200);
    // bob is not alice's friend, so her setup should enter his market only once it is shared with
    // everyone. Without this check, the comparison of his market above could pass even if it never
    // reacted to sharing.
    EXPECT_NE(call("/tuneshelf/getMarketSetups.php", {}, bob).body, bobMarketBefore);
}

TEST_F(TokenMatrix, UploadWithABadTokenIsRefusedAndKeepsNoFile)
{
    // A real setup open to everyone, so that the token is the only thing wrong with the upload.
    const auto bobSetup = publish(bob, 2, "everyone");
    for (const auto &[what, token] : badTokens()) {
        SCOPED_TRACE(what);
        // The upload takes a plain string, so "no token" and "empty token" make the same call
        // here.
        const Reply reply =
            client_->uploadMotec("Spa-bmw_m4_gt3-5-2024.09.10-18.59.58.ld", std::string(5000, 'L'),
                                 bobSetup.id, alice.idText(), token.value_or(""));
        EXPECT_EQ(reply.status, 401);
    }
    // A refused upload must leave no trace in alice's logs, in the file list of bob's setup, or in
    // the two storage checks of the fixture.
    EXPECT_EQ(call("/tuneshelf/getMotec.php", {}, alice).body, "[]");
    EXPECT_EQ(
        call("/tuneshelf/getSharinginfo.php", {{"id", bobSetup.id}}, bob).json()["motec_files"],
        Json::array());
    EXPECT_EQ(storedLogs(), 0u);
    EXPECT_TRUE(nothingIncoming());
}

TEST_F(TokenMatrix, AnotherUsersValidTokenReachesOnlyThatUsersOwnSetups)
{
    // bob's real session, aimed at alice's setup identifier.
    EXPECT_EQ(call("/tuneshelf/removeSetup.php", {{"id", aliceSetup.id}}, bob).status, 404);
    EXPECT_EQ(call("/tuneshelf/getSharinginfo.php", {{"id", aliceSetup.id}}, bob).status, 404);
    EXPECT_EQ(call("/tuneshelf/setSharinginfo.php",
                   {{"id", aliceSetup.id}, {"borrowing_policy", "nobody"}}, bob)
                  .status,
              404);
    // The reply is a list whose first object is read by position, without naming its key. The
    // value must be 0, as bob has no part in the relation between alice and carol.
    EXPECT_EQ(call("/tuneshelf/friends/change.php", {{"id", relation}, {"status", "1"}}, bob)
                  .json()[0]
                  .begin()
                  .value(),
              0);

    // "user_id" naming alice does not make bob's session alice's.
    PublishedSetup forged = aliceSetup;
    // Only the content differs from alice's setup, so the content check below would reveal an
    // overwrite.
    forged.content = "{\"carName\": \"overwritten\"}";
    const Reply save = call("/tuneshelf/saveSetup.php",
                            {{"id", forged.id},
                             {"user_id", alice.idText()},
                             {"track", forged.track},
                             {"car", forged.car},
                             {"name", forged.name},
                             {"content", forged.content}},
                            bob);
    // Naming another user is expected to give 403, unlike the 404 for another user's setup above.
    EXPECT_EQ(save.status, 403);

    const Json mine = call("/tuneshelf/getMySetups.php", {}, alice).json();
    // Stops the test before mine[0] is read from an empty list.
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["content"], aliceSetup.content);
    EXPECT_EQ(mine[0]["borrowing_policy"], "friends");
    // The refused save must not have landed in bob's own account either.
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, bob).body, "[]");
}
