// The command line, the start-up line that other programs read, a clean stop, and the
// demo data of --seed-demo.
#include "service_fixture.h"

#include <fstream>
#include <map>
#include <set>

using namespace servicetest;

TEST(ServiceCommandLine, HelpAndBadOptions)
{
    // runToEnd() gives the exit status first and the output second.
    const auto [helpStatus, help] = ServiceProcess::runToEnd({"--help"});
    EXPECT_EQ(helpStatus, 0);
    for (const char *option :
         {"--listen", "--data", "--seed-demo", "--version-info", "--max-upload-bytes",
          "--hash-cost", "--spool-bytes", "--metrics-listen", "--access-log-format", "--help"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    const auto [versionStatus, version] = ServiceProcess::runToEnd({"--version"});
    EXPECT_EQ(versionStatus, 0);
    EXPECT_EQ(version.rfind("tuneshelf-server ", 0), 0u) << version;
    // Each list has one fault: an unknown option, an address without a port, a port above 65535, a
    // cost that isn't one, a version without '=', a size of zero, an unknown format or an option
    // without its value. All must end with status 2, which keeps them apart from the status 1 of
    // an unusable data folder.
    for (const std::vector<std::string> &args :
         std::vector<std::vector<std::string>>{{"--nonsense"},
                                               {"--listen", "nohost"},
                                               {"--listen", "127.0.0.1:70000"},
                                               {"--hash-cost", "cheap"},
                                               {"--version-info", "2"},
                                               {"--max-upload-bytes", "0"},
                                               {"--spool-bytes", "0"},
                                               {"--metrics-listen", "nohost"},
                                               {"--access-log-format", "xml"},
                                               {"--data"}}) {
        EXPECT_EQ(ServiceProcess::runToEnd(args).first, 2) << args[0];
    }
}

TEST(ServiceCommandLine, PrintsOneListeningLineAndStopsCleanly)
{
    TempDir temp;
    ServiceProcess service(temp.path() / "data");
    const std::string prefix = "listening on http://127.0.0.1:";
    const std::string line = service.firstLine();
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    // Checked before the number is cut out, because the length below leaves off the last character
    // as the newline.
    ASSERT_EQ(line.back(), '\n');
    // The prefix has 30 characters, so a line ending in "8080" and a newline has 35, and 35 - 30 -
    // 1 = 4 characters are tested. Any further text on the line would fail isNumber().
    EXPECT_TRUE(isNumber(line.substr(prefix.size(), line.size() - prefix.size() - 1))) << line;
    ServiceClient client(service.port());
    EXPECT_EQ(client.post("/tuneshelf/getVersionInfo.php", {{"ver", "2"}}).status, 200);
    EXPECT_EQ(service.stop(), 0);
}

TEST(ServiceCommandLine, RefusesADataFolderItCannotUse)
{
    TempDir temp;
    // A plain file stands where the path needs a folder, so "file/data" can't be created whatever
    // rights the test runs with.
    const auto blocker = temp.path() / "file";
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // service starts.
    std::ofstream(blocker) << "x";
    EXPECT_EQ(
        ServiceProcess::runToEnd({"--listen", "127.0.0.1:0", "--data", (blocker / "data").string()})
            .first,
        1);
}

class DemoSeed : public ServiceTest {
protected:
    std::vector<std::string> serviceArgs() const override { return {"--seed-demo"}; }
};

TEST_F(DemoSeed, DemoUsersHaveFriendshipsInEveryStateAndSetupsUnderEveryPolicy)
{
    const Session alice = login("alice", "demo");
    std::map<std::string, std::string> statusOf;
    for (const auto &relation : call("/tuneshelf/friends/getFriends.php", {}, alice).json()) {
        statusOf[relation["username"]] = relation["status"];
    }
    // The whole map is compared, so a missing relation, an extra one or a changed status fails
    // alike.
    EXPECT_EQ(statusOf, (std::map<std::string, std::string>{
                            {"bob", "1"}, {"carol", "0"}, {"dave", "3"}, {"erin", "2"}}));

    std::map<std::string, int> policies;
    for (const auto &setup : call("/tuneshelf/getMySetups.php", {}, alice).json()) {
        ++policies[setup["borrowing_policy"]];
    }
    // operator[] gives 0 for a policy that never occurred, so a missing one fails here as a plain
    // comparison.
    EXPECT_GT(policies["nobody"], 0);
    EXPECT_GT(policies["friends"], 0);
    EXPECT_GT(policies["everyone"], 0);

    // alice sees bob's friends-only setups (a friend) but not carol's (only asked).
    std::map<std::string, std::set<std::string>> seen;
    for (const auto &setup : call("/tuneshelf/getMarketSetups.php", {}, alice).json()) {
        seen[setup["username"]].insert(setup["borrowing_policy"]);
    }
    // A user without any entry gives an empty set, with which both EXPECT_FALSE lines would pass;
    // the last line shows that carol is in the list at all.
    EXPECT_TRUE(seen["bob"].count("friends"));
    EXPECT_FALSE(seen["carol"].count("friends"));
    EXPECT_FALSE(seen["carol"].count("nobody"));
    EXPECT_TRUE(seen["carol"].count("everyone"));

    std::size_t logs = 0;
    for (const auto &setup : call("/tuneshelf/getMySetups.php", {}, alice).json()) {
        const Json info =
            call("/tuneshelf/getSharinginfo.php", {{"id", setup["id"].get<std::string>()}}, alice)
                .json();
        for (const auto &log : info["motec_files"]) {
            ++logs;
            EXPECT_EQ(
                client_->get("/tuneshelf/motec_data/" + log["filename"].get<std::string>()).status,
                200);
        }
    }
    // Fixes the total, because the loops above would also pass if no setup had a log.
    EXPECT_EQ(logs, 2u);

    for (const char *name : {"bob", "carol", "dave", "erin"}) {
        EXPECT_FALSE(login(name, "demo").token.empty()) << name;
    }
}

TEST_F(DemoSeed, SeedingTwiceAddsNothing)
{
    const Session alice = login("alice", "demo");
    // The raw bodies are kept, so the comparison after the restart also catches changed ids,
    // values or order, not just added entries.
    const std::string setups = call("/tuneshelf/getMySetups.php", {}, alice).body;
    const std::string friends = call("/tuneshelf/friends/getFriends.php", {}, alice).body;
    // Starts the service again on the same data, once more with --seed-demo. The session from
    // before the restart is used again, so it has to survive too.
    restart();
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, alice).body, setups);
    EXPECT_EQ(call("/tuneshelf/friends/getFriends.php", {}, alice).body, friends);
}
