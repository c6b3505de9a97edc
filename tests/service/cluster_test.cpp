// Several instances of the service on one database. On PostgreSQL the writes that check
// before they write (a friend request, an accept or decline, the first save of a setup)
// stay correct when the same write arrives at two instances at once; instances that
// start together on a fresh database share one schema. On SQLite, where one instance
// owns its data folder, the same races run against that one instance.
#include "service_fixture.h"

#include <barrier>
#include <functional>
#include <latch>
#include <thread>

using namespace servicetest;

namespace {

// Runs `first` and `second` at the same moment on two threads, `rounds` times.
void inPairs(int rounds, const std::function<void(int)> &first,
             const std::function<void(int)> &second)
{
    std::barrier start(2);
    std::thread other([&] {
        for (int i = 0; i < rounds; ++i) {
            start.arrive_and_wait();
            second(i);
        }
    });
    for (int i = 0; i < rounds; ++i) {
        start.arrive_and_wait();
        first(i);
    }
    other.join();
}

int successOf(const Reply &reply)
{
    const Json json = reply.json();
    if (reply.status != 200 || !json.is_array() || json.empty() || !json[0].is_object() ||
        json[0].empty()) {
        return -1;
    }
    const Json &value = json[0].begin().value();
    return value.is_number_integer() ? value.get<int>() : -1;
}

Fields withToken(Fields fields, const Session &session)
{
    fields.emplace_back("token", session.token);
    return fields;
}

} // namespace

class Cluster : public ServiceTest {
protected:
    // The races create and log in many accounts from one address.
    std::vector<std::string> serviceArgs() const override
    {
        return {"--account-limit", "1000", "--login-limit", "1000"};
    }

    void SetUp() override
    {
        ServiceTest::SetUp();
        if (onPostgres()) {
            startSecondInstance();
        } else {
            secondClient_ = std::make_unique<ServiceClient>(service_->port());
        }
    }
};

TEST_F(Cluster, FriendRequestsBothWaysAtOnceStoreOneRelation)
{
    constexpr int pairs = 25;
    std::vector<Session> left;
    std::vector<Session> right;
    for (int i = 0; i < pairs; ++i) {
        left.push_back(signUp("left" + std::to_string(i)));
        right.push_back(signUp("right" + std::to_string(i)));
    }
    std::vector<Reply> fromLeft(pairs);
    std::vector<Reply> fromRight(pairs);
    inPairs(
        pairs,
        [&](int i) {
            fromLeft[i] = client_->post("/tuneshelf/friends/request.php",
                                        withToken({{"username", right[i].name}}, left[i]));
        },
        [&](int i) {
            fromRight[i] = secondClient_->post("/tuneshelf/friends/request.php",
                                               withToken({{"username", left[i].name}}, right[i]));
        });
    for (int i = 0; i < pairs; ++i) {
        const int stored = (successOf(fromLeft[i]) == 1) + (successOf(fromRight[i]) == 1);
        const int refused = (successOf(fromLeft[i]) == 0) + (successOf(fromRight[i]) == 0);
        EXPECT_EQ(stored, 1) << fromLeft[i].body << " / " << fromRight[i].body;
        EXPECT_EQ(refused, 1) << fromLeft[i].body << " / " << fromRight[i].body;
        EXPECT_EQ(call("/tuneshelf/friends/getFriends.php", {}, left[i]).json().size(), 1u);
    }
}

TEST_F(Cluster, AnAcceptAndADeclineAtOnceEndAsIfOneCameFirst)
{
    // Whichever runs first, a declined request stays declined: accepting after the
    // decline is refused, declining after the accept removes the friendship.
    constexpr int pairs = 25;
    std::vector<Session> asking;
    std::vector<Session> asked;
    std::vector<std::string> relations;
    for (int i = 0; i < pairs; ++i) {
        asking.push_back(signUp("asking" + std::to_string(i)));
        asked.push_back(signUp("asked" + std::to_string(i)));
        ASSERT_EQ(successOf(call("/tuneshelf/friends/request.php", {{"username", asked[i].name}},
                                 asking[i])),
                  1);
        relations.push_back(relationIdWith(asked[i], asking[i]));
    }
    inPairs(
        pairs,
        [&](int i) {
            client_->post("/tuneshelf/friends/change.php",
                          withToken({{"id", relations[i]}, {"status", "1"}}, asked[i]));
        },
        [&](int i) {
            secondClient_->post("/tuneshelf/friends/change.php",
                                withToken({{"id", relations[i]}, {"status", "2"}}, asking[i]));
        });
    for (int i = 0; i < pairs; ++i) {
        const Json relation = call("/tuneshelf/friends/getFriends.php", {}, asked[i]).json()[0];
        EXPECT_EQ(relation["status"], "2") << relation.dump();
    }
}

TEST_F(Cluster, OneSetupSavedThroughTwoInstancesAtOnceIsOneSetup)
{
    const Session owner = signUp("owner");
    constexpr int rounds = 25;
    std::vector<Reply> first(rounds);
    std::vector<Reply> second(rounds);
    const auto roundFields = [&](int i) { return saveFields(owner, sampleSetup(i + 1)); };
    inPairs(
        rounds,
        [&](int i) { first[i] = client_->post("/tuneshelf/saveSetup.php", roundFields(i)); },
        [&](int i) {
            second[i] = secondClient_->post("/tuneshelf/saveSetup.php", roundFields(i));
        });
    for (int i = 0; i < rounds; ++i) {
        EXPECT_EQ(first[i].status, 200) << first[i].body;
        EXPECT_EQ(second[i].status, 200) << second[i].body;
    }
    const std::vector<std::string> ids = idsIn(call("/tuneshelf/getMySetups.php", {}, owner));
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(rounds));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST_F(Cluster, AChangeThroughOneInstanceShowsInTheOthersMarketplace)
{
    // Each instance keeps the marketplace's text of a setup until the setup's row changes.
    const Session owner = signUp("owner");
    const Session viewer = signUp("viewer");
    befriend(owner, viewer);
    PublishedSetup setup = publish(owner, 1, "everyone");
    const auto entryOnSecond = [&] {
        const Json list =
            secondClient_->post("/tuneshelf/getMarketSetups.php", withToken({}, viewer)).json();
        return list.is_array() && list.size() == 1 ? list[0] : Json();
    };
    ASSERT_EQ(entryOnSecond()["borrowing_policy"], "everyone");

    setPolicy(owner, setup.id, "friends");
    EXPECT_EQ(entryOnSecond()["borrowing_policy"], "friends");
    setup.name = "Renamed.json";
    ASSERT_EQ(save(owner, setup).status, 200);
    EXPECT_EQ(entryOnSecond()["name"], "Renamed.json");
}

TEST(ClusterStart, InstancesStartingTogetherOnAFreshDatabaseShareOneSchema)
{
    if (!onPostgres()) {
        GTEST_SKIP() << "one SQLite data folder serves one instance";
    }
    TempDir temp;
    const auto data = temp.path() / "data";
    databaseFor(data); // empty: the instances make the schema
    constexpr int count = 8;
    std::vector<std::unique_ptr<ServiceProcess>> instances(count);
    std::vector<std::string> failures(count);
    // A service dies with the thread that started it, so the starters stay until the end.
    std::latch started(count);
    std::latch finished(1);
    std::vector<std::thread> starters;
    for (int i = 0; i < count; ++i) {
        starters.emplace_back([&, i] {
            try {
                instances[i] = std::make_unique<ServiceProcess>(data);
            } catch (const std::exception &error) {
                failures[i] = error.what();
            }
            started.count_down();
            finished.wait();
        });
    }
    started.wait();
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(failures[i].empty()) << failures[i];
    }
    EXPECT_EQ(queryColumn(data, "SELECT version FROM schema_version"),
              std::vector<std::string>{"4"});
    for (auto &instance : instances) {
        if (instance) {
            EXPECT_EQ(instance->stop(), 0);
        }
    }
    finished.count_down();
    for (auto &starter : starters) {
        starter.join();
    }
    dropDatabaseFor(data);
}
