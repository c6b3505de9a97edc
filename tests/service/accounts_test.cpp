// Accounts, sessions and the version table: login.php, createAccount.php and
// getVersionInfo.php, and how passwords and tokens are kept.
#include "service_fixture.h"

#include <fstream>
#include <sstream>

using namespace servicetest;

namespace {

// Reads in binary mode, so the bytes come back unchanged. A file that can't be opened gives an
// empty string, in which no secret is ever found.
std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Whether any file below the folder holds the text.
bool folderHolds(const std::filesystem::path &folder, const std::string &text)
{
    // The iterator throws when the folder doesn't exist, so a wrong path fails the test instead of
    // passing as "not found".
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && readFile(entry.path()).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Whether the service's stored data holds the text: any file of the data folder, or on
// PostgreSQL any row of any table, read as text.
bool storageHolds(const std::filesystem::path &dataDir, const std::string &text)
{
    if (!onPostgres()) {
        return folderHolds(dataDir, text);
    }
    // The table names are read from the database itself, so a table added later is searched too.
    // They are joined into the SQL because an identifier can't be a bound parameter; the text goes
    // in as $1.
    for (const auto &table :
         queryColumn(dataDir, "SELECT table_name FROM information_schema.tables "
                              "WHERE table_schema = 'public'")) {
        // The cast turns a whole row into one text, which covers all its columns. strpos compares
        // literally, where LIKE would treat % and _ in the text as wildcards. count(*) yields
        // exactly one row even for an empty table, so at(0) has a value to read.
        const std::string sql =
            "SELECT count(*) FROM " + table + " t WHERE strpos(t::text, $1) > 0";
        if (queryColumn(dataDir, sql, {text}).at(0) != "0") {
            return true;
        }
    }
    return false;
}

// The part after the last '~': "alice~12~ab34" gives "ab34". Without a '~', rfind returns npos,
// npos + 1 wraps to 0 and the whole token comes back.
std::string secretOf(const std::string &token)
{
    return token.substr(token.rfind('~') + 1);
}

} // namespace

class Accounts : public ServiceTest {};

TEST_F(Accounts, CreateAccountThenLoginGivesTokenOfLowerCasedNameIdAndSecret)
{
    // The password has a blank, '&' and '=', which a form body must escape; a slip in encoding or
    // decoding would cut it short or split it into other fields.
    const Reply created = client_->post("/tuneshelf/createAccount.php",
                                        {{"username", "Alice"}, {"password", "Pa ss&w=rd"}});
    expectJsonOk(created);
    // Refusals come with status 200 as well, so only the missing "message" tells that the account
    // was made.
    EXPECT_FALSE(created.json().contains("message"));

    for (const char *typed : {"alice", "ALICE"}) {
        const Reply reply = client_->post("/tuneshelf/login.php",
                                          {{"username", typed}, {"password", "Pa ss&w=rd"}});
        expectJsonOk(reply);
        const Json json = reply.json();
        // An ASSERT, so that the lines below never take apart a token that isn't there.
        ASSERT_TRUE(json.contains("token")) << reply.body;
        EXPECT_FALSE(json.contains("message"));
        const std::string token = json["token"];
        // For "alice~12~" and 64 hex digits, first is 5 and second is 8: the name is characters 0
        // to 4, the id is the 8 - 5 - 1 = 2 characters from 6, and the secret is all that follows
        // 8.
        const auto first = token.find('~');
        const auto second = token.find('~', first + 1);
        EXPECT_EQ(token.substr(0, first), "alice") << token;
        EXPECT_TRUE(isNumber(token.substr(first + 1, second - first - 1))) << token;
        EXPECT_TRUE(isLowerHex(token.substr(second + 1), 64)) << token;
    }
}

TEST_F(Accounts, FailedLoginAnswers200WithMessageAlikeForWrongPasswordAndUnknownUser)
{
    signUp("bob", "right");
    // Differs from the real password in one letter's case, so this also shows that passwords,
    // unlike user names, are compared with case.
    const Reply wrong =
        client_->post("/tuneshelf/login.php", {{"username", "bob"}, {"password", "Right"}});
    const Reply unknown =
        client_->post("/tuneshelf/login.php", {{"username", "nobody"}, {"password", "right"}});
    for (const Reply &reply : {wrong, unknown}) {
        expectJsonOk(reply);
        EXPECT_TRUE(reply.json()["message"].is_string()) << reply.body;
        EXPECT_FALSE(reply.json().contains("token"));
    }
    // The bodies must match to the byte; any difference would tell a caller which user names
    // exist.
    EXPECT_EQ(wrong.body, unknown.body);
}

TEST_F(Accounts, EveryRefusalOfLoginAndCreateAccountIsStatus200WithMessage)
{
    // For these two endpoints a reply other than 200 would count as success.
    signUp("taken");
    const std::string huge(5 * 1024 * 1024, 'x');
    struct Case {
        const char *path;
        Fields fields;
    };
    // Covers missing fields, an empty password, a 5 MiB password and a name that is already taken
    // but for its case. "taken" must exist before the loop runs, or the last entry would be
    // accepted.
    const std::vector<Case> cases = {
        {"/tuneshelf/login.php", {}},
        {"/tuneshelf/login.php", {{"username", "taken"}}},
        {"/tuneshelf/login.php", {{"password", "x"}}},
        {"/tuneshelf/login.php", {{"username", "taken"}, {"password", huge}}},
        {"/tuneshelf/createAccount.php", {}},
        {"/tuneshelf/createAccount.php", {{"username", "newuser"}}},
        {"/tuneshelf/createAccount.php", {{"username", "newuser"}, {"password", ""}}},
        {"/tuneshelf/createAccount.php", {{"username", "newuser"}, {"password", huge}}},
        {"/tuneshelf/createAccount.php", {{"username", "TAKEN"}, {"password", "x"}}},
    };
    for (const auto &c : cases) {
        const Reply reply = client_->post(c.path, c.fields);
        SCOPED_TRACE(std::string(c.path) + " with " + std::to_string(c.fields.size()) + " fields");
        expectJsonOk(reply);
        EXPECT_TRUE(reply.json()["message"].is_string()) << reply.body;
    }
    const Reply login =
        client_->post("/tuneshelf/login.php", {{"username", "newuser"}, {"password", "x"}});
    EXPECT_TRUE(login.json().contains("message")) << "no account may have been made";
}

TEST_F(Accounts, UserNamesFollowTheRulesAndAreUniqueIgnoringCase)
{
    struct Case {
        std::string name;
        bool accepted;
    };
    // The entries run in order against one service, and the last is refused only because
    // "Carl.o_s-1" was created before it. The lengths mark both limits: 2 is refused, 3 and 32 are
    // accepted, 33 is refused. '~' can't be in a name because it separates the parts of a token,
    // and the name with \xc3\xb6 has a letter outside ASCII.
    const std::vector<Case> cases = {
        {"ab", false},
        {"abc", true},
        {std::string(32, 'z'), true},
        {std::string(33, 'y'), false},
        {"Carl.o_s-1", true},
        {"with blank", false},
        {"al~ice", false},
        {"a/b", false},
        {"j\xc3\xb6rg", false},
        {"CARL.O_S-1", false}, // same as an earlier one, ignoring case
    };
    for (const auto &c : cases) {
        const Reply reply = client_->post("/tuneshelf/createAccount.php",
                                          {{"username", c.name}, {"password", "pw"}});
        expectJsonOk(reply);
        EXPECT_EQ(!reply.json().contains("message"), c.accepted) << c.name << ": " << reply.body;
    }
    // The account was created with a capital C, yet the session carries the name in lower case.
    EXPECT_EQ(login("carl.o_s-1", "pw").name, "carl.o_s-1");
}

TEST_F(Accounts, EachLoginOpensAnotherSessionAndEarlierTokensStayValid)
{
    const Session first = signUp("carol", "pw");
    const Session second = login("carol", "pw");
    EXPECT_NE(first.token, second.token);
    EXPECT_EQ(first.id, second.id);
    // Both tokens are used after the second login, so a login that ended the earlier session would
    // fail here. The list is empty because carol has saved nothing.
    for (const Session &session : {first, second}) {
        const Reply reply = call("/tuneshelf/getMySetups.php", {}, session);
        expectJsonOk(reply);
        EXPECT_EQ(reply.body, "[]");
    }
}

TEST_F(Accounts, PasswordsAreKeptOnlyAsArgon2idAndTokensOnlyAsHashes)
{
    const std::string password = "correct horse battery staple";
    const Session dave = signUp("dave", password);
    const Session again = login("dave", password);
    // Sends a token in an ordinary request too, so that the log check below also covers requests
    // made with a token.
    call("/tuneshelf/getMySetups.php", {}, dave);
    // Stopped before its storage and log are read, so nothing is still being written while they
    // are searched.
    service_->stop();

    const auto hashes = queryColumn(dataDir(), "SELECT password_hash FROM users");
    ASSERT_EQ(hashes.size(), 1u);
    // rfind with start 0 can match only at position 0, which makes this a test for a prefix.
    EXPECT_EQ(hashes[0].rfind("$argon2id$", 0), 0u) << hashes[0];
    // The secret part is searched for on its own as well, since a token stored in pieces would
    // escape a search for the whole.
    for (const std::string &secret :
         {password, dave.token, again.token, secretOf(dave.token), secretOf(again.token)}) {
        EXPECT_FALSE(storageHolds(dataDir(), secret)) << "the stored data holds a secret";
    }
    const std::string log = service_->log();
    // Shows that the log did record requests; with an empty log the checks below would pass
    // without proving anything.
    EXPECT_NE(log.find("/tuneshelf/login.php"), std::string::npos) << "requests are logged";
    for (const std::string &secret : {password, secretOf(dave.token), secretOf(again.token)}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds a secret";
    }
}

class VersionInfo : public ServiceTest {
protected:
    std::vector<std::string> serviceArgs() const override
    {
        // The name 2 is given twice, once with null, to show that a repeated name adds an entry
        // instead of replacing the first.
        return {"--version-info", "1=2020-01-01",   "--version-info",
                "2=null",         "--version-info", "2=2030-06-01T12:00:00Z"};
    }
};

TEST_F(VersionInfo, ListsOneMemberObjectsInTheOperatorsOrderAndKeepsThemAcrossRestarts)
{
    // Compared as raw text because order and repeats matter: one object couldn't hold "2" twice, a
    // list of one-member objects can.
    const std::string expected = R"([{"1":"2020-01-01"},{"2":null},{"2":"2030-06-01T12:00:00Z"}])";
    const Reply reply = client_->post("/tuneshelf/getVersionInfo.php", {{"ver", "2"}});
    expectJsonOk(reply);
    EXPECT_EQ(reply.body, expected);

    // The new process gets the data folder but no version options, so its answer can come only
    // from what was stored. The explicit stop is needed because the assignment starts the new
    // process before it destroys the old object. The client is rebuilt for the new process's port.
    service_->stop();
    service_ = std::make_unique<ServiceProcess>(dataDir());
    client_ = std::make_unique<ServiceClient>(service_->port());
    EXPECT_EQ(client_->post("/tuneshelf/getVersionInfo.php", {{"ver", "2"}}).body, expected);

    // The three entries of serviceArgs() are passed again here, yet each is expected once: an
    // entry already stored isn't added a second time.
    restart({"--version-info", "2=2031-01-01"});
    EXPECT_EQ(client_->post("/tuneshelf/getVersionInfo.php", {{"ver", "2"}}).body,
              R"([{"1":"2020-01-01"},{"2":null},{"2":"2030-06-01T12:00:00Z"},{"2":"2031-01-01"}])")
        << "restart() keeps the fixture's arguments and adds the new one";
}

TEST_F(Accounts, VersionInfoIsAnEmptyListUntilTheOperatorSetsOne)
{
    const Reply reply = client_->post("/tuneshelf/getVersionInfo.php", {{"ver", "2"}});
    expectJsonOk(reply);
    EXPECT_EQ(reply.body, "[]");
}
