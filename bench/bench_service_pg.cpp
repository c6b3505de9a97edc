// The reference service on SQLite, on PostgreSQL with one instance, and on PostgreSQL
// with two instances behind Caddy: the marketplace read and a setup save, each sent by
// 8 clients at once for a few seconds, in requests per second.
//
//   bench_service_pg SERVER_BIN PG_STATE CADDYFILE SECONDS
//
// PG_STATE is the state folder of a running tests/service/pg_cluster.sh cluster.
#include "caddy_process.h"
#include "service_client.h"
#include "service_process.h"
#include "temp_dir.h"
#include "test_database.h"

#include <gendata.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace servicetest;

namespace {

constexpr int clients = 8;
constexpr int owners = 20;
constexpr int setupsPerOwner = 10;

struct Account {
    std::string name;
    std::string token;
    std::string id;
};

// Creates the account and logs in to get its token. The reply to createAccount is not looked at,
// so the result depends on the login alone, also when measure() seeds the same database a second
// time.
Account signUp(ServiceClient &client, const std::string &name)
{
    client.post("/tuneshelf/createAccount.php", {{"username", name}, {"password", "pw"}});
    const Json reply =
        client.post("/tuneshelf/login.php", {{"username", name}, {"password", "pw"}}).json();
    const std::string token = reply.value("token", std::string());
    // The id is the text between the token's first two tildes: for "a~42~b", first is 1, the next
    // tilde is at 4, and substr(2, 2) gives "42".
    const auto first = token.find('~');
    return Account{name, token, token.substr(first + 1, token.find('~', first + 1) - first - 1)};
}

// The number seeds the generated setup and also forms its id, so seed() can work out the id again
// for sharing.
Fields saveFields(const Account &owner, int seed)
{
    const auto file = gendata::makeSetups(1, static_cast<std::uint32_t>(seed)).front();
    char id[33];
    // Hex padded with zeros to 32 digits, plus the closing null in 33 bytes: 1001 ends in 3e9.
    std::snprintf(id, sizeof id, "%032x", seed);
    return {
        {"id", id},          {"user_id", owner.id},     {"track", file.track}, {"car", file.car},
        {"name", file.name}, {"content", file.content}, {"token", owner.token}};
}

// 20 owners with 10 setups each, every one shared with everyone, then one account per
// client that saves; what it saves stays its own, so every marketplace stays the same.
std::vector<Account> seed(int port)
{
    ServiceClient client(port);
    std::vector<Account> accounts;
    for (int i = 0; i < owners; ++i) {
        accounts.push_back(signUp(client, "owner" + std::to_string(i)));
        for (int s = 0; s < setupsPerOwner; ++s) {
            // Leaves 1000 numbers to each owner: owner 0 uses 1 to 10 and owner 19 uses 19001 to
            // 19010, all below the numbers that measure() gives to the savers.
            const int number = i * 1000 + s + 1;
            client.post("/tuneshelf/saveSetup.php", saveFields(accounts.back(), number));
            char id[33];
            // Must be built just as saveFields() builds it, or the sharing call would name another
            // setup.
            std::snprintf(id, sizeof id, "%032x", number);
            client.post(
                "/tuneshelf/setSharinginfo.php",
                {{"id", id}, {"borrowing_policy", "everyone"}, {"token", accounts.back().token}});
        }
    }
    // Savers follow the owners in the list, so client t finds its saver at owners + t.
    for (int t = 0; t < clients; ++t) {
        accounts.push_back(signUp(client, "saver" + std::to_string(t)));
    }
    return accounts;
}

// Requests per second that `clients` threads reach, each sending `request` in a loop.
double rate(int port, double seconds, const std::function<bool(ServiceClient &, int, int)> &request)
{
    std::atomic<long> done{0};
    std::atomic<long> failed{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < clients; ++t) {
        // t is copied because the loop changes it; the rest is taken by reference, which holds
        // because the threads are joined before rate() returns.
        threads.emplace_back([&, t] {
            ServiceClient client(port);
            // stop is read only between requests, so a request already under way is finished and
            // counted.
            for (int i = 0; !stop; ++i) {
                if (request(client, t, i)) {
                    ++done;
                } else {
                    ++failed;
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto &thread : threads) {
        thread.join();
    }
    // Taken after the joins, so the time covers those last requests too: 5000 done in 2.5 s gives
    // 2000 per second.
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failed > 0) {
        std::fprintf(stderr, "  (%ld requests failed)\n", failed.load());
    }
    return static_cast<double>(done) / elapsed;
}

struct Figures {
    double market = 0;
    double save = 0;
};

// Seeds first, then runs the reads before the saves. round must differ between calls on the same
// database, so that the second call saves under new ids.
Figures measure(int port, double seconds, int round)
{
    const std::vector<Account> accounts = seed(port);
    Figures figures;
    figures.market = rate(port, seconds, [&](ServiceClient &client, int t, int) {
        const Reply reply = client.post("/tuneshelf/getMarketSetups.php",
                                        {{"token", accounts[static_cast<std::size_t>(t)].token}});
        // A 200 with a short body counts as failed, since a filled marketplace is expected.
        return reply.status == 200 && reply.body.size() > 1000;
    });
    figures.save = rate(port, seconds, [&](ServiceClient &client, int t, int i) {
        // Round 1, client 0 starts at 10100000 and round 2, client 7 at 20800000. Clients stay
        // apart as long as each sends at most 100000 saves in a round.
        const int number = round * 10000000 + (t + 1) * 100000 + i;
        return client
                   .post(
                       "/tuneshelf/saveSetup.php",
                       saveFields(
                           accounts[static_cast<std::size_t>(owners) + static_cast<std::size_t>(t)],
                           number))
                   .status == 200;
    });
    return figures;
}

void print(const char *what, const Figures &figures)
{
    std::printf("service %s market c%d: %.0f req/s\n", what, clients, figures.market);
    std::printf("service %s save c%d: %.0f req/s\n", what, clients, figures.save);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_service_pg SERVER_BIN PG_STATE CADDYFILE SECONDS\n");
        return 2;
    }
    setenv("TUNESHELF_SERVER_BIN", argv[1], 1);
    const std::string state = argv[2];
    const std::filesystem::path caddyfile = argv[3];
    const double seconds = std::atof(argv[4]);
    // The load comes from one address and its savers keep every setup: the per-address
    // limits and the per-user quotas are set out of the way.
    const std::vector<std::string> args = {
        "--threads",     "16",   "--quiet",        "--account-limit", "1000",
        "--login-limit", "1000", "--quota-setups", "100000000",       "--quota-bytes",
        "1000000000000"};

    TempDir temp;
    // A value inherited from the shell must not reach the SQLite run.
    unsetenv("TUNESHELF_TEST_PG_STATE");
    {
        ServiceProcess sqlite(temp.path() / "sqlite", args);
        print("sqlite", measure(sqlite.port(), seconds, 1));
    }

    setenv("TUNESHELF_TEST_PG_STATE", state.c_str(), 1);
    if (!postgresUnavailable().empty()) {
        std::printf("service pg: skipped, %s\n", postgresUnavailable().c_str());
        return 0;
    }
    Figures one;
    {
        ServiceProcess pg(temp.path() / "pg1", args);
        one = measure(pg.port(), seconds, 1);
        print("pg 1 instance", one);
        if (CaddyProcess::installed()) {
            // The same service and database as just measured, hence round 2.
            CaddyProcess caddy(caddyfile, temp.path(), {pg.port()});
            print("pg 1 instance behind proxy", measure(caddy.port(), seconds, 2));
        }
    }
    // Done after the block, when the service object is already destroyed.
    dropDatabaseFor(temp.path() / "pg1");
    if (!CaddyProcess::installed()) {
        std::printf("service pg 2 instances: skipped, caddy is not installed\n");
        return 0;
    }
    Figures two;
    {
        // Both instances get the same folder, and the one drop below covers that folder.
        ServiceProcess first(temp.path() / "pg2", args);
        ServiceProcess second(temp.path() / "pg2", args);
        CaddyProcess caddy(caddyfile, temp.path(), {first.port(), second.port()});
        two = measure(caddy.port(), seconds, 1);
        print("pg 2 instances", two);
    }
    dropDatabaseFor(temp.path() / "pg2");
    // Compares two instances through the proxy with one instance reached directly: 1500 against
    // 1000 req/s prints 1.50.
    std::printf("service pg 2 instances / 1 instance (market c%d): %.2f\n", clients,
                two.market / one.market);
    return 0;
}
