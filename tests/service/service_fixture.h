// A fresh service with its own data folder for every test, and the steps that many
// tests share (sign up, publish, befriend), each made through real requests.
#pragma once

#include "service_client.h"
#include "service_process.h"
#include "temp_dir.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace servicetest {

struct Session {
    std::string name;
    std::string token;
    std::int64_t id = 0;
    std::string idText() const { return std::to_string(id); }
};

struct PublishedSetup {
    std::string id;
    std::string name;
    std::string track;
    std::string car;
    std::string content;
};

// Every endpoint that needs a session, with the fields of a well-formed call (besides
// the token) and whether it answers with a list.
struct TokenEndpoint {
    std::string path;
    bool list;
};
const std::vector<TokenEndpoint> &tokenEndpoints();

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Arguments added to the service's command line.
    virtual std::vector<std::string> serviceArgs() const { return {}; }
    void restart(const std::vector<std::string> &extraArgs = {});

    Session signUp(const std::string &name, const std::string &password = "pass word&=");
    Session login(const std::string &name, const std::string &password);
    // POSTs the fields with "token" added last, as the program does.
    Reply call(const std::string &path, Fields fields, const Session &session);
    Reply call(const std::string &path, Fields fields, const std::string &token);

    // A realistic setup (content from the test-data generator), published by `owner`.
    PublishedSetup publish(const Session &owner, int seed, const std::string &policy = "nobody");
    static PublishedSetup sampleSetup(int seed);
    Reply save(const Session &owner, const PublishedSetup &setup);
    // The form of that save: the setup's fields, then "token", as the program sends them.
    static Fields saveFields(const Session &owner, const PublishedSetup &setup);
    void setPolicy(const Session &owner, const std::string &id, const std::string &policy);
    std::vector<std::string> idsIn(const Reply &reply) const;
    void befriend(const Session &asking, const Session &asked);
    std::string relationIdWith(const Session &of, const Session &other);

    std::filesystem::path dataDir() const { return temp_.path() / "data"; }
    // The MoTeC logs whose bytes are kept: files in the data folder, or logs with chunks
    // in the database.
    std::size_t storedLogs() const;
    // Whether no upload being received is left over: the data folder's "incoming", or
    // the temporary folder of a service on PostgreSQL.
    bool nothingIncoming() const;

    // A second instance on the same data (on PostgreSQL: the same database), with a client
    // of its own; TearDown stops it.
    void startSecondInstance();

    TempDir temp_;
    std::unique_ptr<ServiceProcess> service_;
    std::unique_ptr<ServiceClient> client_;
    std::unique_ptr<ServiceProcess> second_;
    std::unique_ptr<ServiceClient> secondClient_;
};

// Whether the text is `length` lower-case hexadecimal digits.
bool isLowerHex(const std::string &text, std::size_t length);
// Whether the text is a decimal number without a leading zero.
bool isNumber(const std::string &text);

// The keys of a JSON object, in the order of the object.
std::vector<std::string> keysOf(const Json &object);
// The number of entries in a folder; 0 when the folder does not exist.
std::size_t filesIn(const std::filesystem::path &folder);

// Expects a JSON reply with status 200 and the UTF-8 JSON content type.
void expectJsonOk(const Reply &reply);

} // namespace servicetest
