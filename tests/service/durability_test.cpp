// The service killed with SIGKILL in the middle of a burst of writes comes back with
// every write it had attempts.
#include "service_fixture.h"

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

using namespace servicetest;

class Durability : public ServiceTest {
protected:
    // The burst creates accounts as fast as it can and the check logs into each: both past
    // the per-address limits.
    std::vector<std::string> serviceArgs() const override
    {
        return {"--account-limit", "1000", "--login-limit", "1000"};
    }
};

// Four writers record a write only once its reply reports success. The service is killed while
// they run, started again on the same data, and each recorded write is looked for. A write whose
// reply never came is in no set, as it may or may not have been stored.
TEST_F(Durability, EveryAcknowledgedWriteSurvivesSigkill)
{
    const Session owner = signUp("owner");
    const PublishedSetup target = publish(owner, 1, "everyone");
    // Read before the threads start, so that they need only the number and never touch service_,
    // which this thread kills.
    const int port = service_->port();

    // Guards the four sets below while the writers run; the counter and the flag are atomic and
    // need no lock.
    std::mutex mutex;
    std::set<std::string> savedIds;
    std::set<std::string> accounts;
    std::set<std::string> uploads;
    std::set<std::string> policies;
    std::atomic<int> attempts{0};
    std::atomic<bool> stop{false};

    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            ServiceClient client(port);
            for (int i = 0; !stop && i < 5000; ++i) {
                // Shifts the kinds by thread: at i = 0 the four threads do kinds 0, 1, 2 and 3, so
                // different writes overlap.
                const int kind = (i + t) % 4;
                if (kind == 0 || kind == 1) {
                    // i stays below 5000, so the writers' number ranges never meet: thread 0 ends
                    // at 4999 and thread 1 begins at 100000.
                    PublishedSetup setup = sampleSetup(t * 100000 + i);
                    const Reply reply =
                        client.post("/tuneshelf/saveSetup.php", saveFields(owner, setup));
                    if (reply.status == 200) {
                        {
                            std::lock_guard lock(mutex);
                            savedIds.insert(setup.id);
                        }
                        if (kind == 1) {
                            // The same setup shared at once: a second write on it.
                            const Reply shared = client.post("/tuneshelf/setSharinginfo.php",
                                                             {{"id", setup.id},
                                                              {"borrowing_policy", "friends"},
                                                              {"token", owner.token}});
                            if (shared.status == 200) {
                                std::lock_guard lock(mutex);
                                policies.insert(setup.id);
                            }
                        }
                    }
                } else if (kind == 2) {
                    const std::string name = "writer" + std::to_string(t) + "-" + std::to_string(i);
                    const Reply reply = client.post("/tuneshelf/createAccount.php",
                                                    {{"username", name}, {"password", "pw"}});
                    // A refused account also comes with status 200, so the missing message has to
                    // be checked as well.
                    if (reply.status == 200 && !reply.json().contains("message")) {
                        std::lock_guard lock(mutex);
                        accounts.insert(name);
                    }
                } else {
                    // Thread and step make the name unique, as in "log-2-13.ld", so each upload
                    // can be looked up by name later.
                    const std::string name =
                        "log-" + std::to_string(t) + "-" + std::to_string(i) + ".ld";
                    const Reply reply = client.uploadMotec(name, std::string(2000, 'm'), target.id,
                                                           owner.idText(), owner.token);
                    if (reply.status == 200) {
                        std::lock_guard lock(mutex);
                        uploads.insert(name);
                    }
                }
                // Counts failed attempts too, so the wait below ends even when writes are refused.
                ++attempts;
            }
        });
    }
    while (attempts < 120) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The kill comes before the flag: the other way round, the writers could finish first and the
    // kill would hit an idle service.
    service_->kill();
    stop = true;
    // After the joins no thread writes to the sets, so they are read without the lock from here
    // on.
    for (auto &writer : writers) {
        writer.join();
    }
    // Makes sure that enough writes were confirmed for the checks to mean something. Policy
    // changes aren't counted, as each belongs to a setup already in savedIds.
    ASSERT_GT(savedIds.size() + accounts.size() + uploads.size(), 40u);

    restart();
    std::set<std::string> presentIds;
    std::set<std::string> friendsPolicies;
    for (const auto &setup : call("/tuneshelf/getMySetups.php", {}, owner).json()) {
        presentIds.insert(setup["id"].get<std::string>());
        if (setup["borrowing_policy"] == "friends") {
            friendsPolicies.insert(setup["id"].get<std::string>());
        }
    }
    // Checked in one direction only: setups beyond the recorded ones are allowed, because the kill
    // can fall between storing a write and answering it.
    for (const auto &id : savedIds) {
        EXPECT_TRUE(presentIds.count(id)) << "lost setup " << id;
    }
    for (const auto &id : policies) {
        EXPECT_TRUE(friendsPolicies.count(id)) << "lost policy change of " << id;
    }
    for (const auto &name : accounts) {
        const Reply reply =
            client_->post("/tuneshelf/login.php", {{"username", name}, {"password", "pw"}});
        EXPECT_TRUE(reply.json().contains("token")) << "lost account " << name;
    }
    std::set<std::string> presentLogs;
    for (const auto &log : call("/tuneshelf/getMotec.php", {}, owner).json()) {
        presentLogs.insert(log["filename"].get<std::string>());
    }
    for (const auto &name : uploads) {
        EXPECT_TRUE(presentLogs.count(name)) << "lost upload " << name;
    }
    // Every listed log is downloadable whole, and no half-written file is left over.
    std::size_t listed = 0;
    // Every upload of the burst went to this one setup, so its list should hold all the logs.
    const Json info = call("/tuneshelf/getSharinginfo.php", {{"id", target.id}}, owner).json();
    for (const auto &log : info["motec_files"]) {
        ++listed;
        EXPECT_EQ(client_->get("/tuneshelf/motec_data/" + log["filename"].get<std::string>()).body,
                  std::string(2000, 'm'));
    }
    // The stored count must equal the listed one, so a log kept without an entry fails as well.
    EXPECT_EQ(storedLogs(), listed);
    EXPECT_TRUE(nothingIncoming());
}
