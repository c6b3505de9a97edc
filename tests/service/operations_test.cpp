// What an operator sees of the service: the health check a proxy asks, the metrics in the
// Prometheus text format on an address of their own (checked by promtool), and the request
// log as JSON lines.
#include "raw_connection.h"
#include "service_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using namespace servicetest;
using namespace std::chrono_literals;

namespace {

// The value of the sample with exactly this name and these labels; -1 when there is none.
double sampleValue(const std::string &text, const std::string &sample)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(sample + " ", 0) == 0) {
            return std::stod(line.substr(sample.size() + 1));
        }
    }
    return -1;
}

bool promtoolInstalled()
{
    return std::system("command -v promtool >/dev/null 2>&1") == 0;
}

} // namespace

class Operations : public ServiceTest {
protected:
    std::vector<std::string> serviceArgs() const override
    {
        return {"--metrics-listen", "127.0.0.1:0", "--access-log-format", "json",
                "--login-limit",    "2",           "--quota-setups",      "1"};
    }
    // The metrics' port, from the line the service writes to standard error.
    int metricsPort()
    {
        const std::regex line("metrics on http://127\\.0\\.0\\.1:([0-9]+)");
        std::smatch found;
        const std::string log = service_->log();
        return std::regex_search(log, found, line) ? std::stoi(found[1]) : 0;
    }
};

TEST_F(Operations, HealthSaysWhetherTheDatabaseAnswers)
{
    const Reply healthy = client_->get("/healthz");
    EXPECT_EQ(healthy.status, 200) << healthy.body;
    EXPECT_EQ(healthy.json().value("status", ""), "ok");
    if (!onPostgres()) {
        GTEST_SKIP() << "a SQLite file always answers while the service runs";
    }
    // The database goes away under the running service.
    dropDatabaseFor(dataDir());
    for (int i = 0; i < 2; ++i) {
        const Reply sick = client_->get("/healthz");
        EXPECT_EQ(sick.status, 503) << sick.body;
        EXPECT_EQ(sick.json().value("status", ""), "the database does not answer");
    }
}

TEST_F(Operations, MetricsCountRequestsAndRefusalsInThePrometheusFormat)
{
    const int port = metricsPort();
    ASSERT_GT(port, 0) << service_->log();
    ASSERT_NE(port, service_->port());

    const Session alice = signUp("alice");
    login("alice", "pass word&=");
    // The third login of the minute from this address is over the limit of 2.
    const Reply limited =
        client_->post("/tuneshelf/login.php", {{"username", "alice"}, {"password", "x"}});
    EXPECT_NE(limited.json().value("message", "").find("Too many login attempts"),
              std::string::npos)
        << limited.body;
    publish(alice, 1);
    EXPECT_EQ(save(alice, sampleSetup(2)).status, 403); // over the quota of one setup
    EXPECT_EQ(client_
                  ->postRaw("/tuneshelf/getMySetups.php", std::string(5 << 20, 'a'),
                            "application/x-www-form-urlencoded")
                  .status,
              413);
    EXPECT_EQ(client_->get("/healthz").status, 200);
    EXPECT_EQ(client_->get("/metrics").status, 404) << "the metrics are not on the clients' port";

    // A connection open (and idle) while the metrics are read.
    RawConnection open(service_->port());
    ASSERT_TRUE(open.connected());

    // A reply is counted once it is written: the last one may be a moment behind.
    ServiceClient operatorClient(port);
    Reply metrics;
    for (int i = 0; i < 50; ++i) {
        metrics = operatorClient.get("/metrics");
        if (sampleValue(metrics.body,
                        R"(tuneshelf_requests_total{endpoint="healthz",status="200"})") == 1) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(metrics.status, 200);
    EXPECT_EQ(metrics.contentType.rfind("text/plain; version=0.0.4", 0), 0u);
    const std::string &text = metrics.body;
    // Two sessions and one refusal for the rate, which login.php answers with 200 as well.
    EXPECT_EQ(sampleValue(text, R"(tuneshelf_requests_total{endpoint="login.php",status="200"})"),
              3);
    EXPECT_EQ(
        sampleValue(text, R"(tuneshelf_requests_total{endpoint="saveSetup.php",status="403"})"), 1);
    EXPECT_EQ(
        sampleValue(text, R"(tuneshelf_requests_total{endpoint="getMySetups.php",status="413"})"),
        1);
    EXPECT_EQ(sampleValue(text, R"(tuneshelf_requests_total{endpoint="healthz",status="200"})"), 1);
    EXPECT_EQ(
        sampleValue(text, R"(tuneshelf_request_duration_seconds_count{endpoint="login.php"})"), 3);
    EXPECT_EQ(
        sampleValue(text,
                    R"(tuneshelf_request_duration_seconds_bucket{endpoint="login.php",le="+Inf"})"),
        3);
    EXPECT_EQ(sampleValue(text, R"(tuneshelf_refusals_total{cause="rate"})"), 1);
    EXPECT_EQ(sampleValue(text, R"(tuneshelf_refusals_total{cause="quota"})"), 1);
    EXPECT_EQ(sampleValue(text, R"(tuneshelf_refusals_total{cause="too_large"})"), 1);
    EXPECT_EQ(sampleValue(text, R"(tuneshelf_refusals_total{cause="body_too_slow"})"), 0);
    EXPECT_GE(sampleValue(text, "tuneshelf_open_connections"), 1);
    EXPECT_EQ(sampleValue(text, "tuneshelf_spool_bytes"), 0);
    EXPECT_GE(sampleValue(text, "tuneshelf_db_pool_waits_total"), 0);

    if (!promtoolInstalled()) {
        GTEST_FAIL() << "promtool is not installed (scripts/install-deps installs it)";
    }
    const auto file = temp_.path() / "metrics.txt";
    std::ofstream(file) << text;
    const std::string command = "promtool check metrics < " + file.string() + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, n);
    }
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output, "") << "promtool found problems";
}

TEST_F(Operations, TheRequestLogCanBeJsonLines)
{
    const Session alice = signUp("alice");
    const PublishedSetup shared = publish(alice, 1, "everyone");
    ASSERT_EQ(
        client_->uploadMotec("lap.ld", "bytes", shared.id, alice.idText(), alice.token).status,
        200);
    const Json info = call("/tuneshelf/getSharinginfo.php", {{"id", shared.id}}, alice).json();
    const std::string download =
        "/tuneshelf/motec_data/" + info["motec_files"][0]["filename"].get<std::string>();
    EXPECT_EQ(client_->get(download).status, 200);

    // A line is written once the reply is: the last one may be a moment behind (seconds on a
    // busy machine).
    std::vector<Json> entries;
    for (int attempt = 0; attempt < 300; ++attempt) {
        entries.clear();
        std::istringstream lines(service_->log());
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.front() == '{') {
                entries.push_back(Json::parse(line, nullptr, false));
            }
            EXPECT_EQ(line.find(alice.token), std::string::npos) << "a token in the log";
        }
        if (!entries.empty() && entries.back().is_object() && entries.back()["method"] == "GET") {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_GE(entries.size(), 6u);
    for (const Json &entry : entries) {
        ASSERT_TRUE(entry.is_object());
        EXPECT_EQ(keysOf(entry),
                  (std::vector<std::string>{"time", "client", "method", "path", "status", "ms"}));
        EXPECT_EQ(entry["client"], "127.0.0.1");
        EXPECT_TRUE(entry["status"].is_number_integer());
        EXPECT_TRUE(entry["ms"].is_number());
    }
    EXPECT_EQ(entries.front()["path"], "/tuneshelf/createAccount.php");
    EXPECT_EQ(entries.back()["method"], "GET");
    EXPECT_EQ(entries.back()["path"], "/tuneshelf/motec_data/...") << "the capability is left out";
}
