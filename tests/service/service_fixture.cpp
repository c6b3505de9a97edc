/*
 * Gives each test a running service and a client for it, and builds the shared steps of the tests
 * out of real requests. SetUp starts the process first, since the client needs the port it
 * reports, and TearDown undoes this in reverse before dropping the database. Signing up leads to a
 * Session, whose token and id feed the later calls for saving, sharing and befriending. Most
 * checks in these steps are non-fatal, so a failed step is recorded while the test goes on.
 * Storage checks look either in the data folder or in PostgreSQL, depending on the run.
 */
#include "service_fixture.h"

#include <gendata.h>

namespace servicetest {

namespace {

// The PostgreSQL runs skip every test, saying why, where no cluster could be started.
class PostgresCheck : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (onPostgres() && !postgresUnavailable().empty()) {
            GTEST_SKIP() << "PostgreSQL tests skipped: " << postgresUnavailable();
        }
    }
};

// Registered during static initialisation, before the tests run; googletest takes ownership of the
// object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment *const postgresCheck =
    ::testing::AddGlobalTestEnvironment(new PostgresCheck);

} // namespace

const std::vector<TokenEndpoint> &tokenEndpoints()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<TokenEndpoint> endpoints = {
        {"/tuneshelf/getMarketSetups.php", true},    {"/tuneshelf/getMySetups.php", true},
        {"/tuneshelf/getCarIcons.php", false},       {"/tuneshelf/saveSetup.php", true},
        {"/tuneshelf/removeSetup.php", false},       {"/tuneshelf/getSharinginfo.php", false},
        {"/tuneshelf/setSharinginfo.php", true},     {"/tuneshelf/getMotec.php", true},
        {"/tuneshelf/friends/getFriends.php", true}, {"/tuneshelf/friends/request.php", true},
        {"/tuneshelf/friends/change.php", true},
    };
    return endpoints;
}

bool isLowerHex(const std::string &text, std::size_t length)
{
    return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool isNumber(const std::string &text)
{
    // The empty check must come first, as text[0] is read next. "10" passes, while "0" and "007"
    // do not.
    return !text.empty() && text[0] != '0' &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<std::string> keysOf(const Json &object)
{
    // Json is the ordered variant, so the keys come out as they stood in the reply and a test can
    // check their order.
    std::vector<std::string> keys;
    for (const auto &[key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

std::size_t filesIn(const std::filesystem::path &folder)
{
    std::size_t count = 0;
    if (std::filesystem::exists(folder)) {
        // Only direct entries count: a subfolder adds one, whatever it contains.
        for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder)) {
            ++count;
        }
    }
    return count;
}

void expectJsonOk(const Reply &reply)
{
    EXPECT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.contentType, "application/json; charset=utf-8");
    EXPECT_FALSE(reply.json().is_discarded()) << reply.body;
}

void ServiceTest::SetUp()
{
    service_ = std::make_unique<ServiceProcess>(dataDir(), serviceArgs());
    client_ = std::make_unique<ServiceClient>(service_->port());
}

void ServiceTest::startSecondInstance()
{
    second_ = std::make_unique<ServiceProcess>(dataDir(), serviceArgs());
    secondClient_ = std::make_unique<ServiceClient>(second_->port());
}

// Clients go before the services they talk to, and the database is dropped only once both
// instances have stopped. A first service that a test has already stopped is passed over, but a
// second one is expected to be still running, because stop() then returns -1. The null checks
// cover a SetUp that threw before the service existed.
void ServiceTest::TearDown()
{
    secondClient_.reset();
    if (second_) {
        EXPECT_EQ(second_->stop(), 0);
    }
    client_.reset();
    if (service_ && service_->running()) {
        EXPECT_EQ(service_->stop(), 0);
    }
    if (onPostgres() && service_) {
        dropDatabaseFor(dataDir());
    }
}

std::size_t ServiceTest::storedLogs() const
{
    if (onPostgres()) {
        // One upload can span several chunk rows, hence DISTINCT: three chunks of one log count as
        // 1.
        return std::stoul(
            queryColumn(dataDir(), "SELECT count(DISTINCT upload_id) FROM motec_chunks").at(0));
    }
    return filesIn(dataDir() / "motec" / "files");
}

bool ServiceTest::nothingIncoming() const
{
    std::vector<std::filesystem::path> folders;
    if (onPostgres()) {
        // Each instance's folder under the temporary folder has its "incoming".
        const auto temporary = ServiceProcess::spoolFolder(dataDir());
        if (std::filesystem::exists(temporary)) {
            for (const auto &entry : std::filesystem::directory_iterator(temporary)) {
                // An instance without this folder counts as empty, because filesIn returns 0 for a
                // missing path.
                folders.push_back(entry.path() / "incoming");
            }
        }
    } else {
        folders.push_back(dataDir() / "motec" / "incoming");
    }
    for (const auto &folder : folders) {
        if (filesIn(folder) != 0) {
            return false;
        }
    }
    return true;
}

// Starts a new process on the same data folder; the extra arguments come after the usual ones and
// hold for this run only. The old process must be stopped first, because the assignment below
// builds the new one before it destroys the old object. The port may differ, so the client is made
// anew as well.
void ServiceTest::restart(const std::vector<std::string> &extraArgs)
{
    client_.reset();
    if (service_->running()) {
        service_->stop();
    }
    std::vector<std::string> args = serviceArgs();
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    service_ = std::make_unique<ServiceProcess>(dataDir(), args);
    client_ = std::make_unique<ServiceClient>(service_->port());
}

Session ServiceTest::signUp(const std::string &name, const std::string &password)
{
    const Reply created =
        client_->post("/tuneshelf/createAccount.php", {{"username", name}, {"password", password}});
    EXPECT_EQ(created.status, 200);
    // A "message" member marks a refusal, so its absence is checked besides the status.
    EXPECT_FALSE(created.json().contains("message")) << created.body;
    return login(name, password);
}

Session ServiceTest::login(const std::string &name, const std::string &password)
{
    const Reply reply =
        client_->post("/tuneshelf/login.php", {{"username", name}, {"password", password}});
    Session session;
    session.name = name;
    const Json json = reply.json();
    // On failure the session goes back with an empty token and id 0, and the test is marked as
    // failed.
    if (reply.status != 200 || !json.is_object() || !json.contains("token")) {
        ADD_FAILURE() << "login of " << name << " failed: " << reply.body;
        return session;
    }
    session.token = json["token"].get<std::string>();
    // The id is the text between the first two tildes of the token: "x~42~y" gives 42.
    const auto first = session.token.find('~');
    const auto second = session.token.find('~', first + 1);
    session.id = std::stoll(session.token.substr(first + 1, second - first - 1));
    return session;
}

Reply ServiceTest::call(const std::string &path, Fields fields, const Session &session)
{
    return call(path, std::move(fields), session.token);
}

Reply ServiceTest::call(const std::string &path, Fields fields, const std::string &token)
{
    // The fields were taken by value, so adding the token leaves the caller's list as it was.
    // Passing a token as text lets a test send one that belongs to no session.
    fields.emplace_back("token", token);
    return client_->post(path, fields);
}

PublishedSetup ServiceTest::sampleSetup(int seed)
{
    const auto file = gendata::makeSetups(1, static_cast<std::uint32_t>(seed)).front();
    // Identifiers are the client's business; any 32 hexadecimal digits will do here.
    char id[33];
    // The seed becomes the identifier, padded with zeros: 11 gives 30 zeros and "0b". The buffer
    // holds 32 digits and the terminating null, and different seeds never share an identifier.
    std::snprintf(id, sizeof id, "%032x", seed);
    return PublishedSetup{id, file.name, file.track, file.car, file.content};
}

Fields ServiceTest::saveFields(const Session &owner, const PublishedSetup &setup)
{
    return {{"id", setup.id},      {"user_id", owner.idText()}, {"track", setup.track},
            {"car", setup.car},    {"name", setup.name},        {"content", setup.content},
            {"token", owner.token}};
}

Reply ServiceTest::save(const Session &owner, const PublishedSetup &setup)
{
    // Posts directly rather than through call(), which would add a second token to the one
    // saveFields already includes.
    return client_->post("/tuneshelf/saveSetup.php", saveFields(owner, setup));
}

PublishedSetup ServiceTest::publish(const Session &owner, int seed, const std::string &policy)
{
    PublishedSetup setup = sampleSetup(seed);
    const Reply reply = save(owner, setup);
    EXPECT_EQ(reply.status, 200) << reply.body;
    // A newly saved setup starts as "nobody", so that policy needs no request. Saving again keeps
    // the earlier policy, so publishing the same seed twice with "nobody" would not reset it.
    if (policy != "nobody") {
        setPolicy(owner, setup.id, policy);
    }
    return setup;
}

void ServiceTest::setPolicy(const Session &owner, const std::string &id, const std::string &policy)
{
    const Reply reply =
        call("/tuneshelf/setSharinginfo.php", {{"id", id}, {"borrowing_policy", policy}}, owner);
    EXPECT_EQ(reply.status, 200) << reply.body;
}

std::vector<std::string> ServiceTest::idsIn(const Reply &reply) const
{
    std::vector<std::string> ids;
    const Json json = reply.json();
    // A reply that is no list, such as an error object, gives no ids rather than an exception; an
    // entry without an id gives an empty string.
    if (!json.is_array()) {
        return ids;
    }
    for (const auto &entry : json) {
        ids.push_back(entry.value("id", std::string()));
    }
    return ids;
}

std::string ServiceTest::relationIdWith(const Session &of, const Session &other)
{
    const Json relations = call("/tuneshelf/friends/getFriends.php", {}, of).json();
    for (const auto &relation : relations) {
        // The service sends user_id as text, so it is compared with the id's text form and not
        // with the number.
        if (relation["user_id"] == other.idText()) {
            return relation["id"].get<std::string>();
        }
    }
    ADD_FAILURE() << "no relation between " << of.name << " and " << other.name;
    return "";
}

void ServiceTest::befriend(const Session &asking, const Session &asked)
{
    const Reply request =
        call("/tuneshelf/friends/request.php", {{"username", asked.name}}, asking);
    // The reply is a list whose first element is an object; only the value of its first member is
    // checked, not its name.
    EXPECT_EQ(request.json()[0].begin().value(), 1) << request.body;
    // The asked side accepts, so the relation's id is looked up in that user's own list.
    const Reply accept = call("/tuneshelf/friends/change.php",
                              {{"id", relationIdWith(asked, asking)}, {"status", "1"}}, asked);
    EXPECT_EQ(accept.json()[0].begin().value(), 1) << accept.body;
}

} // namespace servicetest
