// Fair use: the per-user quota of published setups, the bound on password hashes running
// at once, the per-address limits of login and account creation, and the session's end
// (logout, and the idle expiry after 180 days without a request).
#include "service_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

using namespace servicetest;

namespace {

constexpr std::int64_t day = 24 * 60 * 60;

// A kibibyte figure from /proc/PID/status ("VmHWM", "VmRSS"); 0 when it is not there.
std::int64_t statusKib(int pid, const std::string &field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stoll(line.substr(field.size() + 1));
        }
    }
    return 0;
}

std::string messageOf(const Reply &reply)
{
    const Json json = reply.json();
    return json.is_object() && json.contains("message") && json["message"].is_string()
               ? json["message"].get<std::string>()
               : std::string();
}

} // namespace

class Quota : public ServiceTest {
protected:
    std::vector<std::string> serviceArgs() const override
    {
        return {"--quota-setups", "3", "--quota-bytes", "30000"};
    }
};

TEST_F(Quota, SetupsOverTheCountOrTheBytesAreRefusedWithAMessageAndNotStored)
{
    const Session alice = signUp("alice");
    const Session bob = signUp("bob");
    PublishedSetup small = sampleSetup(1);
    small.content = std::string(5000, 'a');
    for (int seed = 1; seed <= 3; ++seed) {
        PublishedSetup setup = sampleSetup(seed);
        setup.content = std::string(5000, 'a');
        ASSERT_EQ(save(alice, setup).status, 200);
    }

    // The count: a fourth setup is refused, saving one of the three again is not.
    PublishedSetup fourth = sampleSetup(4);
    fourth.content = std::string(100, 'b');
    const Reply refused = save(alice, fourth);
    EXPECT_EQ(refused.status, 403) << refused.body;
    EXPECT_EQ(refused.contentType, "application/json; charset=utf-8");
    EXPECT_NE(messageOf(refused).find("at most 3 setups"), std::string::npos) << refused.body;
    EXPECT_EQ(save(alice, small).status, 200);
    EXPECT_EQ(idsIn(call("/tuneshelf/getMySetups.php", {}, alice)).size(), 3u);

    // The bytes: replacing a setup by a larger one counts its new size, not both.
    PublishedSetup larger = small;
    larger.content = std::string(19000, 'c');
    EXPECT_EQ(save(alice, larger).status, 200);
    larger.content = std::string(25000, 'c');
    const Reply tooLarge = save(alice, larger);
    EXPECT_EQ(tooLarge.status, 403) << tooLarge.body;
    EXPECT_NE(messageOf(tooLarge).find("in all"), std::string::npos) << tooLarge.body;
    const Json mine = call("/tuneshelf/getMySetups.php", {}, alice).json();
    for (const auto &setup : mine) {
        if (setup["id"] == small.id) {
            EXPECT_EQ(setup["content"].get<std::string>().size(), 19000u) << "the refusal kept it";
        }
    }

    // Taking one offline makes room; another user's quota is their own.
    EXPECT_EQ(call("/tuneshelf/removeSetup.php", {{"id", small.id}}, alice).status, 200);
    EXPECT_EQ(save(alice, fourth).status, 200);
    for (int seed = 1; seed <= 3; ++seed) {
        EXPECT_EQ(save(bob, sampleSetup(seed)).status, 200);
    }
}

class HashBound : public ServiceTest {
protected:
    // Real argon2id cost (64 MiB a hash) and two slots, whatever the machine's cores. The
    // crowd stands for many clients, so the cap on connections from one address is off.
    std::vector<std::string> serviceArgs() const override
    {
        return {"--hash-cost",
                "interactive",
                "--hash-slots",
                "2",
                "--login-limit",
                "1000000",
                "--connections-per-address",
                "0",
                "--quiet"};
    }
};

TEST_F(HashBound, ParallelLoginsStayWithinTheMemoryOfTheSlotsAndOthersAreAnswered)
{
    const Session alice = signUp("alice", "secret");
    const Session erin = signUp("erin", "secret");
    const int pid = service_->pid();
    ASSERT_GT(pid, 0);
    const std::int64_t before = statusKib(pid, "VmRSS");

    // 16 logins at once: each is either a session or the busy refusal.
    std::atomic<int> tokens{0};
    std::atomic<int> busy{0};
    std::atomic<int> other{0};
    std::vector<std::thread> logins;
    for (int i = 0; i < 16; ++i) {
        logins.emplace_back([&] {
            ServiceClient client(service_->port());
            const Reply reply = client.post("/tuneshelf/login.php",
                                            {{"username", "alice"}, {"password", "secret"}});
            const Json json = reply.json();
            if (reply.status == 200 && json.contains("token")) {
                ++tokens;
            } else if (reply.status == 200 && messageOf(reply).find("busy") != std::string::npos) {
                ++busy;
            } else {
                ++other;
            }
        });
    }
    for (auto &login : logins) {
        login.join();
    }
    EXPECT_EQ(other.load(), 0);
    EXPECT_GE(tokens.load(), 2);
    EXPECT_EQ(tokens + busy, 16);
    // Two hashes of 64 MiB at a time, with room to spare; sixteen at once would take 1 GiB.
    const std::int64_t peakMib = statusKib(pid, "VmHWM") / 1024;
    EXPECT_LT(peakMib, before / 1024 + 2 * 64 + 96) << "peak RSS " << peakMib << " MiB";

    // 48 clients logging in without pause: another user's requests are still answered
    // promptly (unbounded, they waited about two seconds each).
    std::atomic<bool> stop{false};
    std::vector<std::thread> crowd;
    for (int i = 0; i < 48; ++i) {
        crowd.emplace_back([&] {
            ServiceClient client(service_->port());
            while (!stop) {
                client.post("/tuneshelf/login.php",
                            {{"username", "alice"}, {"password", "secret"}});
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<double> millis;
    for (int i = 0; i < 9; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const Reply reply = call("/tuneshelf/getMySetups.php", {}, erin);
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        EXPECT_EQ(reply.status, 200);
    }
    stop = true;
    for (auto &client : crowd) {
        client.join();
    }
    std::sort(millis.begin(), millis.end());
    EXPECT_LT(millis[millis.size() / 2], 1000.0) << "median " << millis[millis.size() / 2] << " ms";
    EXPECT_LT(statusKib(pid, "VmHWM") / 1024, before / 1024 + 2 * 64 + 96);
}

class AddressLimits : public ServiceTest {
protected:
    std::vector<std::string> serviceArgs() const override
    {
        return {"--login-limit", "4", "--account-limit", "2"};
    }
    Reply postFrom(const std::string &forwardedFor, const std::string &path, const Fields &fields)
    {
        return client_->post(path, fields, {{"X-Forwarded-For", forwardedFor}});
    }
};

TEST_F(AddressLimits, LoginAndAccountCreationAreCountedPerAddress)
{
    for (const char *name : {"alice", "bob"}) {
        EXPECT_FALSE(
            client_->post("/tuneshelf/createAccount.php", {{"username", name}, {"password", "pw"}})
                .json()
                .contains("message"));
    }
    const Reply third =
        client_->post("/tuneshelf/createAccount.php", {{"username", "carol"}, {"password", "pw"}});
    EXPECT_EQ(third.status, 200);
    EXPECT_NE(messageOf(third).find("Too many new accounts"), std::string::npos) << third.body;

    // Four attempts, right or wrong, then a refusal even with the right password.
    EXPECT_TRUE(client_->post("/tuneshelf/login.php", {{"username", "alice"}, {"password", "x"}})
                    .json()
                    .contains("message"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(
            client_->post("/tuneshelf/login.php", {{"username", "alice"}, {"password", "pw"}})
                .json()
                .contains("token"));
    }
    const Reply refused =
        client_->post("/tuneshelf/login.php", {{"username", "alice"}, {"password", "pw"}});
    EXPECT_EQ(refused.status, 200);
    EXPECT_NE(messageOf(refused).find("Too many login attempts"), std::string::npos)
        << refused.body;
    EXPECT_FALSE(refused.json().contains("token"));

    // Without a trusted proxy, X-Forwarded-For is the client's own text and changes nothing.
    EXPECT_NE(messageOf(postFrom("203.0.113.7", "/tuneshelf/login.php",
                                 {{"username", "alice"}, {"password", "pw"}}))
                  .find("Too many"),
              std::string::npos);
}

class BehindAProxy : public AddressLimits {
protected:
    std::vector<std::string> serviceArgs() const override
    {
        auto args = AddressLimits::serviceArgs();
        args.insert(args.end(), {"--trusted-proxy", "127.0.0.1"});
        return args;
    }
};

TEST_F(BehindAProxy, TheProxysForwardedAddressIsCounted)
{
    signUp("alice", "pw");
    const Fields right = {{"username", "alice"}, {"password", "pw"}};
    // The last hop is the one the proxy saw; what a client wrote before it is its own text.
    for (const std::string forwardedFor :
         {"198.51.100.1", "10.9.9.9, 198.51.100.2", "2001:db8:1:2::5"}) {
        SCOPED_TRACE(forwardedFor);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(
                postFrom(forwardedFor, "/tuneshelf/login.php", right).json().contains("token"));
        }
        EXPECT_NE(messageOf(postFrom(forwardedFor, "/tuneshelf/login.php", right)).find("Too many"),
                  std::string::npos);
    }
    // Forged earlier hops do not buy a fresh count, and the same /64 shares one.
    EXPECT_NE(messageOf(postFrom("192.0.2.99, 198.51.100.1", "/tuneshelf/login.php", right))
                  .find("Too many"),
              std::string::npos);
    EXPECT_NE(
        messageOf(postFrom("2001:db8:1:2::99", "/tuneshelf/login.php", right)).find("Too many"),
        std::string::npos);
    // A direct client without the header is the proxy itself, counted apart.
    EXPECT_TRUE(client_->post("/tuneshelf/login.php", right).json().contains("token"));
}

class Sessions : public ServiceTest {};

TEST_F(Sessions, LogoutEndsThatSessionOnly)
{
    const Session first = signUp("alice");
    const Session second = login("alice", "pass word&=");
    const Reply out = call("/tuneshelf/logout.php", {}, first);
    expectJsonOk(out);
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, first).status, 401);
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, second).status, 200);
    // A second logout with the ended token, and one with a forged token, are denied.
    const Reply again = call("/tuneshelf/logout.php", {}, first);
    EXPECT_EQ(again.status, 401);
    EXPECT_EQ(again.body, "{}");
    EXPECT_EQ(call("/tuneshelf/logout.php", {}, "alice~1~" + std::string(64, '0')).status, 401);
}

TEST_F(Sessions, ASessionEndsAfter180DaysWithoutARequestAndEachRequestExtendsIt)
{
    const Session used = signUp("alice");
    const Session idle = login("alice", "pass word&=");
    const auto at = [this](std::int64_t days) {
        restart({"--clock-offset", std::to_string(days * day)});
    };
    at(179);
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, used).status, 200);
    at(181);
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, idle).status, 401) << "idle 181 days";
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, used).status, 200) << "used 2 days ago";
    at(181 + 179);
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, used).status, 200);
    at(181 + 179 + 181);
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, used).status, 401);
    EXPECT_TRUE(login("alice", "pass word&=").token.size() > 0) << "a new login works";
}
