// tuneshelf-server --migrate-from-sqlite: a service that ran on SQLite carries on, on
// PostgreSQL, with everything it had: accounts and live sessions, setups and their
// policies, friends, MoTeC logs with their bytes, the version table.
#include "service_fixture.h"

#include <cstdlib>

using namespace servicetest;

namespace {

// Starts the service on the SQLite data folder while the test runs on PostgreSQL.
std::unique_ptr<ServiceProcess> sqliteService(const std::filesystem::path &dataDir,
                                              const std::vector<std::string> &args)
{
    const std::string state = std::getenv("TUNESHELF_TEST_PG_STATE");
    unsetenv("TUNESHELF_TEST_PG_STATE");
    auto service = std::make_unique<ServiceProcess>(dataDir, args);
    setenv("TUNESHELF_TEST_PG_STATE", state.c_str(), 1);
    return service;
}

} // namespace

class Migration : public ServiceTest {
protected:
    void SetUp() override
    {
        if (!onPostgres()) {
            GTEST_SKIP() << "the migration's target is PostgreSQL";
        }
        ServiceTest::SetUp();
        service_->stop(); // the PostgreSQL database stays empty until the migration
    }
    std::filesystem::path sqliteDir() const { return temp_.path() / "sqlite"; }
};

TEST_F(Migration, EverythingMovesAndTheServiceCarriesOn)
{
    auto old = sqliteService(sqliteDir(), {"--seed-demo", "--version-info", "2=null"});
    client_ = std::make_unique<ServiceClient>(old->port());
    const Session alice = login("alice", "demo");
    const Session bob = login("bob", "demo");
    const Json mine = call("/tuneshelf/getMySetups.php", {}, alice).json();
    const Json market = call("/tuneshelf/getMarketSetups.php", {}, bob).json();
    const Json friends = call("/tuneshelf/friends/getFriends.php", {}, alice).json();
    const Json logs = call("/tuneshelf/getMotec.php", {}, bob).json();
    std::string logPath;
    std::string logBytes;
    std::string sharedSetupId;
    Json sharing;
    for (const auto &setup : mine) {
        const Json info =
            call("/tuneshelf/getSharinginfo.php", {{"id", setup["id"]}}, alice).json();
        if (!info["motec_files"].empty()) {
            logPath =
                "/tuneshelf/motec_data/" + info["motec_files"][0]["filename"].get<std::string>();
            logBytes = client_->get(logPath).body;
            sharedSetupId = setup["id"];
            sharing = info;
        }
    }
    ASSERT_FALSE(logBytes.empty());
    ASSERT_TRUE(sharing["motec_files"][0]["laps"].is_object()) << "the demo's logs have laps";
    // The last change numbered on SQLite is a setup taken offline: the own list's validator
    // carries its revision (W/"own2-<brands>-<highest>-<digest>") while it is there.
    const PublishedSetup gone = publish(alice, 77);
    const std::string tag = call("/tuneshelf/getMySetups.php", {}, alice).header("ETag");
    const std::int64_t lastChange = std::stoll(tag.substr(tag.find('-', 8) + 1));
    call("/tuneshelf/removeSetup.php", {{"id", gone.id}}, alice);
    EXPECT_EQ(old->stop(), 0);

    const std::string target = databaseFor(dataDir());
    const auto [status, counts] = ServiceProcess::runToEnd(
        {"--migrate-from-sqlite", sqliteDir().string(), "--database", target});
    ASSERT_EQ(status, 0) << counts;
    EXPECT_NE(counts.find("users: 5"), std::string::npos) << counts;
    EXPECT_NE(counts.find("MoTeC log files: 2"), std::string::npos) << counts;
    EXPECT_EQ(ServiceProcess::runToEnd(
                  {"--migrate-from-sqlite", sqliteDir().string(), "--database", target})
                  .first,
              1)
        << "a second migration into the same database is refused";

    restart();
    // The sessions made on SQLite still work; the replies are the same as before.
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, alice).json(), mine);
    EXPECT_EQ(call("/tuneshelf/getMarketSetups.php", {}, bob).json(), market);
    EXPECT_EQ(call("/tuneshelf/friends/getFriends.php", {}, alice).json(), friends);
    EXPECT_EQ(call("/tuneshelf/getMotec.php", {}, bob).json(), logs);
    EXPECT_TRUE(client_->get(logPath).body == logBytes);
    EXPECT_EQ(call("/tuneshelf/getSharinginfo.php", {{"id", sharedSetupId}}, alice).json(), sharing)
        << "the logs keep their lap figures";
    EXPECT_EQ(client_->post("/tuneshelf/getVersionInfo.php", {{"ver", "2"}}).body,
              R"([{"2":null}])");
    // Changes are numbered after every change numbered on SQLite.
    setPolicy(alice, mine[0]["id"], "everyone");
    EXPECT_EQ(queryColumn(dataDir(), "SELECT MAX(revision) FROM setups"),
              std::vector<std::string>{std::to_string(lastChange + 1)});
    // New rows take identifiers after the moved ones.
    const Session newcomer = signUp("newcomer");
    EXPECT_GT(newcomer.id, 5);
}
