// Two instances of the service on one PostgreSQL database, behind Caddy balancing
// between them: whatever one instance stored, the other serves; killing one in the
// middle of a burst of writes loses no write that was acknowledged, and the other keeps
// answering; restarting each in turn (a stop, then a start) fails no request at all.
// Replies the service compresses pass through the proxy as they are.
#include "caddy_process.h"
#include "service_fixture.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

using namespace servicetest;

namespace {

std::string bytesOf(std::size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7919 + static_cast<std::size_t>(seed) * 31) >> 3);
    }
    return bytes;
}

} // namespace

class Proxy : public ServiceTest {
protected:
    // As many request threads as a default instance has. Every connection comes from the
    // proxy, the burst creates many accounts from that one address, and the steady load
    // logs in and saves more setups than the default limits allow.
    std::vector<std::string> serviceArgs() const override
    {
        return {"--threads",
                "16",
                "--connections-per-address",
                "0",
                "--login-limit",
                "1000000",
                "--account-limit",
                "1000",
                "--quota-setups",
                "1000000",
                "--quota-bytes",
                "1000000000"};
    }
    void SetUp() override
    {
        if (!onPostgres()) {
            GTEST_SKIP() << "several instances share a PostgreSQL database only";
        }
        if (!CaddyProcess::installed()) {
            GTEST_FAIL() << "caddy is not installed (scripts/install-deps installs it)";
        }
        ServiceTest::SetUp();
        startSecondInstance();
        caddy_ =
            std::make_unique<CaddyProcess>(TUNESHELF_PROXY_CADDYFILE, temp_.path(),
                                           std::vector<int>{service_->port(), second_->port()});
        ASSERT_TRUE(caddy_->ready()) << "caddy did not start";
    }
    void TearDown() override
    {
        caddy_.reset();
        ServiceTest::TearDown();
    }

    std::unique_ptr<CaddyProcess> caddy_;
};

TEST_F(Proxy, WhatOneInstanceStoredTheOtherServes)
{
    // An account made through the first logs in through the second.
    ASSERT_EQ(
        client_->post("/tuneshelf/createAccount.php", {{"username", "alice"}, {"password", "pw"}})
            .status,
        200);
    const Reply login =
        secondClient_->post("/tuneshelf/login.php", {{"username", "alice"}, {"password", "pw"}});
    ASSERT_TRUE(login.json().contains("token")) << login.body;
    const Session alice = this->login("alice", "pw");

    // A setup saved through the first is in the second's marketplace.
    const Session bob = signUp("bob");
    const PublishedSetup shared = publish(alice, 1, "everyone");
    const Reply market =
        secondClient_->post("/tuneshelf/getMarketSetups.php", {{"token", bob.token}});
    EXPECT_EQ(idsIn(market), std::vector<std::string>{shared.id});

    // A log of several chunks uploaded through the first downloads through the second and
    // through the proxy.
    const std::string bytes = bytesOf(3 * 256 * 1024 + 1234, 5);
    ASSERT_EQ(client_->uploadMotec("lap.ld", bytes, shared.id, bob.idText(), bob.token).status,
              200);
    const Json info =
        secondClient_
            ->post("/tuneshelf/getSharinginfo.php", {{"id", shared.id}, {"token", alice.token}})
            .json();
    ASSERT_EQ(info["motec_files"].size(), 1u) << info.dump();
    const std::string path =
        "/tuneshelf/motec_data/" + info["motec_files"][0]["filename"].get<std::string>();
    EXPECT_TRUE(secondClient_->get(path).body == bytes);
    ServiceClient proxy(caddy_->port());
    EXPECT_TRUE(proxy.get(path).body == bytes);
    EXPECT_EQ(storedLogs(), 1u);

    // The marketplace through the proxy comes compressed once, by whichever instance
    // answers, whether it makes the compressed list or has it kept already.
    const Reply plain = proxy.post("/tuneshelf/getMarketSetups.php", {{"token", bob.token}},
                                   {{"Accept-Encoding", "identity"}});
    ASSERT_EQ(idsIn(plain), std::vector<std::string>{shared.id});
    for (int time = 0; time < 4; ++time) {
        const Reply packed = proxy.post("/tuneshelf/getMarketSetups.php", {{"token", bob.token}},
                                        {{"Accept-Encoding", "gzip"}});
        EXPECT_EQ(packed.header("Content-Encoding"), "gzip");
        EXPECT_TRUE(packed.body == plain.body); // inflated once by the client
    }
}

TEST_F(Proxy, KillingOneInstanceMidBurstLosesNoAcknowledgedWrite)
{
    client_ = std::make_unique<ServiceClient>(caddy_->port());
    const Session owner = signUp("owner");
    const PublishedSetup target = publish(owner, 1, "everyone");

    std::mutex mutex;
    std::set<std::string> savedIds;
    std::set<std::string> accounts;
    std::set<std::string> uploads;
    std::atomic<int> attempts{0};
    std::atomic<int> acknowledgedAfterKill{0};
    std::atomic<int> failedAfterKill{0};
    std::atomic<int> noUpstream{0};
    std::atomic<bool> killed{false};
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            ServiceClient client(caddy_->port());
            for (int i = 0; !stop; ++i) {
                bool acknowledged = false;
                if (i % 3 == 0) {
                    const PublishedSetup setup = sampleSetup(t * 100000 + i + 10);
                    const Reply reply =
                        client.post("/tuneshelf/saveSetup.php", saveFields(owner, setup));
                    if ((acknowledged = reply.status == 200)) {
                        std::lock_guard lock(mutex);
                        savedIds.insert(setup.id);
                    }
                    // The proxy's own refusal has no body; the service's always has one.
                    noUpstream += reply.status == 503 && reply.body.empty();
                } else if (i % 3 == 1) {
                    const std::string name = "w" + std::to_string(t) + "-" + std::to_string(i);
                    const Reply reply = client.post("/tuneshelf/createAccount.php",
                                                    {{"username", name}, {"password", "pw"}});
                    if ((acknowledged = reply.status == 200 && !reply.json().contains("message"))) {
                        std::lock_guard lock(mutex);
                        accounts.insert(name);
                    }
                } else {
                    const std::string name = "log-" + std::to_string(t) + "-" + std::to_string(i);
                    const Reply reply = client.uploadMotec(name, bytesOf(3000, i), target.id,
                                                           owner.idText(), owner.token);
                    if ((acknowledged = reply.status == 200)) {
                        std::lock_guard lock(mutex);
                        uploads.insert(name);
                    }
                }
                if (killed) {
                    ++(acknowledged ? acknowledgedAfterKill : failedAfterKill);
                }
                ++attempts;
            }
        });
    }
    while (attempts < 100) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    service_->kill();
    killed = true;
    while (attempts < 250) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    for (auto &writer : writers) {
        writer.join();
    }
    std::cout << "requests failed after the kill: " << failedAfterKill << "\n";
    EXPECT_GT(acknowledgedAfterKill, 100) << "the other instance kept taking writes";
    // Only what was on its way to the killed instance (one request of each writer at
    // most) may fail: everything after goes to the other.
    EXPECT_LE(failedAfterKill, 4);
    EXPECT_EQ(noUpstream, 0) << "the proxy found no instance while one was up";

    // The proxy answers every request now, from the instance left.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, owner).status, 200);
    }
    std::set<std::string> present;
    for (const auto &setup : call("/tuneshelf/getMySetups.php", {}, owner).json()) {
        present.insert(setup["id"].get<std::string>());
    }
    for (const auto &id : savedIds) {
        EXPECT_TRUE(present.count(id)) << "lost setup " << id;
    }
    for (const auto &name : accounts) {
        EXPECT_TRUE(client_->post("/tuneshelf/login.php", {{"username", name}, {"password", "pw"}})
                        .json()
                        .contains("token"))
            << "lost account " << name;
    }
    std::set<std::string> logs;
    for (const auto &log : call("/tuneshelf/getMotec.php", {}, owner).json()) {
        logs.insert(log["filename"].get<std::string>());
    }
    for (const auto &name : uploads) {
        EXPECT_TRUE(logs.count(name)) << "lost upload " << name;
    }
}

namespace {

// How many requests an instance has logged since it started (the proxy's health checks
// among them).
std::size_t requestsLogged(const ServiceProcess &instance)
{
    static const std::regex request(R"(\n\S+ \S+ (GET|POST) )");
    const std::string log = "\n" + instance.log();
    return static_cast<std::size_t>(std::distance(
        std::sregex_iterator(log.begin(), log.end(), request), std::sregex_iterator()));
}

} // namespace

TEST_F(Proxy, RestartingEachInstanceInTurnFailsNoRequest)
{
    client_ = std::make_unique<ServiceClient>(caddy_->port());
    const Session owner = signUp("owner");
    publish(owner, 1, "everyone");
    const Session reader = signUp("reader");

    std::mutex mutex;
    std::set<std::string> savedIds;
    std::vector<std::string> failures;
    std::atomic<int> requests{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (int t = 0; t < 4; ++t) {
        load.emplace_back([&, t] {
            ServiceClient client(caddy_->port());
            for (int i = 0; !stop; ++i) {
                Reply reply;
                bool ok = false;
                if (i % 3 == 0) {
                    const PublishedSetup setup = sampleSetup(t * 100000 + i + 10);
                    reply = client.post("/tuneshelf/saveSetup.php", saveFields(owner, setup));
                    if ((ok = reply.status == 200)) {
                        std::lock_guard lock(mutex);
                        savedIds.insert(setup.id);
                    }
                } else if (i % 3 == 1) {
                    reply = client.post("/tuneshelf/login.php",
                                        {{"username", "reader"}, {"password", "pass word&="}});
                    ok = reply.status == 200 && reply.json().contains("token");
                } else {
                    reply =
                        client.post("/tuneshelf/getMarketSetups.php", {{"token", reader.token}});
                    ok = reply.status == 200 && reply.json().is_array();
                }
                ++requests;
                if (!ok) {
                    std::lock_guard lock(mutex);
                    failures.push_back(std::to_string(reply.status) + " " +
                                       reply.body.substr(0, 120));
                }
            }
        });
    }
    const auto waitForRequests = [&](int count) {
        const int target = requests + count;
        while (requests < target) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    waitForRequests(50);
    for (std::unique_ptr<ServiceProcess> *instance : {&service_, &second_}) {
        const int port = (*instance)->port();
        EXPECT_EQ((*instance)->stop(), 0);
        std::vector<std::string> args = serviceArgs();
        args.insert(args.end(), {"--listen", "127.0.0.1:" + std::to_string(port)});
        *instance = std::make_unique<ServiceProcess>(dataDir(), args);
        // Back in the proxy's rotation before the other one goes.
        const auto start = std::chrono::steady_clock::now();
        while (requestsLogged(**instance) < 40 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_GE(requestsLogged(**instance), 40u) << "the restarted instance got no requests";
    }
    waitForRequests(50);
    stop = true;
    for (auto &thread : load) {
        thread.join();
    }
    std::cout << "requests during the restarts: " << requests << "\n";
    std::cout << "restart failed requests: " << failures.size() << std::endl;
    for (const auto &failure : failures) {
        ADD_FAILURE() << "failed: " << failure;
    }
    std::set<std::string> present;
    for (const auto &setup : call("/tuneshelf/getMySetups.php", {}, owner).json()) {
        present.insert(setup["id"].get<std::string>());
    }
    for (const auto &id : savedIds) {
        EXPECT_TRUE(present.count(id)) << "lost setup " << id;
    }
}
