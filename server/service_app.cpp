/*
 * Wires the service together and runs it from start-up to exit status. The constructor builds what
 * needs no database; run() then opens the data, registers the endpoints, binds the sockets and
 * blocks in front_->run() until serving ends. A second thread deletes expired data meanwhile, and
 * stop() ends both by way of stopping_ and the connection front. The order inside run() matters:
 * stores come before endpoints, endpoints before binding, and the expiry thread starts after the
 * last early return.
 */
#include "service_app.h"

#include "db/postgres/pg_connection.h"
#include "db/sqlite/sqlite_connection.h"
#include "endpoints/account_endpoints.h"
#include "endpoints/friend_endpoints.h"
#include "endpoints/health_endpoint.h"
#include "endpoints/motec_endpoints.h"
#include "endpoints/setup_endpoints.h"
#include "endpoints/static_endpoints.h"
#include "http/connection_front.h"
#include "http/connection_stream.h"
#include "http/http_server.h"
#include "http/json_reply.h"
#include "http/metrics_listener.h"
#include "http/router.h"
#include "store/demo_seed.h"
#include "store/schema.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace service {

namespace {

// Counted from the end of one sweep to the start of the next, so a slow sweep pushes the following
// one back.
constexpr auto expiryInterval = std::chrono::minutes(10);
// Logins beyond the free hash slots may wait up to this long for one. Hashing and waiting
// logins together hold at most half the request threads (and at most five per slot), so
// that the other half serves everyone else.
constexpr auto hashWait = std::chrono::seconds(5);

// The cap is half the request threads, but at least one: with 16 threads a wish for 12 slots
// becomes 8, and with a single thread, where half rounds down to 0, one slot remains.
std::size_t hashSlots(const ServerOptions &options)
{
    const std::size_t wanted = options.hashSlots > 0 ? static_cast<std::size_t>(options.hashSlots)
                                                     : HashGate::defaultSlots();
    return std::min(wanted,
                    std::max<std::size_t>(1, static_cast<std::size_t>(options.threads) / 2));
}

// Takes the smaller of four waiters per slot and what is left of half the threads. With 16
// threads, 4 slots leave 8 - 4 = 4 waiters, while 1 slot gets 4 although 7 would fit. When the
// slots already fill that half the result is 0, and the comparison keeps the unsigned subtraction
// from wrapping.
std::size_t hashWaiters(const ServerOptions &options)
{
    const std::size_t slots = hashSlots(options);
    const std::size_t half = static_cast<std::size_t>(options.threads) / 2;
    return std::min(4 * slots, half > slots ? half - slots : 0);
}

// An IPv6 address has colons of its own, so it needs brackets before a port can follow: "::1"
// becomes "[::1]".
std::string urlHost(const std::string &host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

} // namespace

// Members are initialised in the order the header declares them, not the order written here.
// options_ has to stay first there, because the clock, hasher, gate and access log read it after
// the parameter was moved from.
ServiceApp::ServiceApp(ServerOptions options)
    : options_(std::move(options)), clock_(options_.clockOffset), hasher_(options_.hashCost),
      hashGate_(hashSlots(options_), hashWaiters(options_), hashWait), icons_(brands_),
      accessLog_(options_.accessLogJson ? AccessLog::Format::Json : AccessLog::Format::Text),
      server_(std::make_unique<HttpServer>())
{
    TransportLimits limits;
    limits.maxConnections = options_.maxConnections;
    limits.connectionsPerAddress = options_.connectionsPerAddress;
    limits.spoolBytes = options_.spoolBytes;
    // The front is given *server_ and metrics_, which the header declares before front_, so they
    // are destroyed after it.
    front_ = std::make_unique<ConnectionFront>(*server_, limits, options_.threads, metrics_);
}

// Defined here because the header only forward-declares the server, front and listener types, and
// unique_ptr needs the complete type to delete them.
ServiceApp::~ServiceApp() = default;

void ServiceApp::openSqlite()
{
    std::filesystem::create_directories(options_.dataDir);
    // Replaces the mode even when the folder already existed, leaving access to the owner alone.
    std::filesystem::permissions(options_.dataDir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    const auto file = options_.dataDir / "tuneshelf.sqlite3";
    // With 16 request threads the pool is given 18, as the expiry thread borrows connections too.
    // The factory captures the path by value, so it does not depend on this function's local.
    pool_ = std::make_unique<ConnectionPool>(
        [file] { return std::make_unique<SqliteConnection>(file); },
        static_cast<std::size_t>(options_.threads) + 2);
    motec_ = std::make_unique<MotecStore>(*pool_, options_.dataDir / "motec", clock_);
}

// options_.dataDir is not touched here. The spool folder is created before the store that is given
// its path, and the header declares it earlier too, so it also outlives that store.
void ServiceApp::openPostgres()
{
    spool_ = std::make_unique<SpoolFolder>();
    const std::string database = options_.database;
    pool_ = std::make_unique<ConnectionPool>(
        [database] { return std::make_unique<PgConnection>(database); },
        static_cast<std::size_t>(options_.threads) + 2);
    motec_ = std::make_unique<MotecStore>(*pool_, spool_->path(), clock_, MotecStorage::Database);
}

// Errors are left to propagate; run() turns them into a message and exit status 1.
void ServiceApp::openData()
{
    if (options_.database.empty()) {
        openSqlite();
    } else {
        openPostgres();
    }
    {
        // The scope ends the use of this connection before the stores start borrowing from the
        // pool.
        auto db = pool_->acquire();
        applySchema(*db);
    }
    accounts_ = std::make_unique<AccountStore>(*pool_, hasher_, hashGate_, clock_);
    setups_ = std::make_unique<SetupStore>(*pool_, clock_,
                                           SetupQuota{options_.quotaSetups, options_.quotaBytes});
    friends_ = std::make_unique<FriendStore>(*pool_, clock_);
    versions_ = std::make_unique<VersionTable>(*pool_);
    // Comes after applySchema, although the store itself was already built along with the pool.
    motec_->prepare();
    // A separate flag decides, not the list's size: an empty list that was given still replaces
    // the table.
    if (options_.versionsGiven) {
        versions_->replace(options_.versions);
    }
    if (options_.seedDemo) {
        DemoSeed seed(*accounts_, *setups_, *friends_, *motec_);
        if (seed.run()) {
            std::cerr << "demo data added\n";
        } else {
            std::cerr << "demo data already present\n";
        }
    }
}

int ServiceApp::run()
{
    try {
        openData();
    } catch (const std::exception &error) {
        // The connection string is never printed: it may hold a password.
        std::cerr << "tuneshelf-server: cannot open ";
        if (options_.database.empty()) {
            std::cerr << options_.dataDir;
        } else {
            std::cerr << "the PostgreSQL database";
        }
        std::cerr << ": " << error.what() << "\n";
        return 1;
    }
    watchRequests();
    // Fills in a JSON message only where the error reply has no body, so an endpoint's own message
    // is kept.
    server_->set_error_handler([](const httplib::Request &, httplib::Response &response) {
        if (response.body.empty()) {
            reply::json(response, response.status,
                        {{"message", response.status == 404 ? "Not found."
                                                            : "The request could not be served."}});
        }
    });

    // The router and the endpoints are locals of run(), so they live exactly as long as this call,
    // which blocks while requests are served.
    Router router(*server_, *accounts_, metrics_, options_.maxUploadBytes,
                  options_.concurrentUploads);
    AccountEndpoints accountEndpoints(*accounts_, *versions_,
                                      AddressLimits{static_cast<std::size_t>(options_.loginLimit),
                                                    static_cast<std::size_t>(options_.accountLimit),
                                                    options_.trustedProxies});
    SetupEndpoints setupEndpoints(*setups_, *motec_, brands_);
    FriendEndpoints friendEndpoints(*friends_);
    MotecEndpoints motecEndpoints(*motec_, *setups_);
    StaticEndpoints staticEndpoints(icons_, *motec_, *versions_);
    accountEndpoints.registerOn(router);
    setupEndpoints.registerOn(router);
    friendEndpoints.registerOn(router);
    motecEndpoints.registerOn(router);
    staticEndpoints.registerOn(router);
    HealthEndpoint healthEndpoint(
        *pool_, [this] { return front_->stopping(); }, [this] { front_->noteHealthCheck(); });
    healthEndpoint.registerOn(router);
    front_->setBodyPlanner([&router](std::string_view method, std::string_view path) {
        return router.plan(method, path);
    });

    // A result of 0 means the bind failed; otherwise it is the port that the line below reports.
    const int port = front_->bind(options_.host, options_.port);
    if (port == 0) {
        std::cerr << "tuneshelf-server: cannot listen on " << options_.host << ":" << options_.port
                  << "\n";
        return 1;
    }
    if (!startMetrics()) {
        return 1;
    }
    // The socket listens from here on: connections wait in its queue until accepted.
    std::cout << "listening on http://" << urlHost(options_.host) << ":" << port << std::endl;

    // Started after the last early return, since destroying a std::thread that was not joined
    // terminates the process.
    std::thread expiry([this] { expireLoop(); });
    const ConnectionFront::Ending ending = front_->run();
    // The planner holds a reference to the local router, while front_ outlives this function.
    front_->setBodyPlanner(nullptr);
    if (ending == ConnectionFront::Ending::WorkersLeft) {
        // A request thread is stuck (the database, most likely): what it serves was not
        // acknowledged, so ending without it loses nothing a client was told was done.
        std::cerr << "tuneshelf-server: requests were still being served at the stop's "
                     "deadline; ending without them\n";
        // Leaves without running destructors, so the stores are not torn down under the threads
        // still using them.
        std::_Exit(1);
    }
    {
        // stop() sets this too, but doing it here lets the join below finish even if the front
        // ended without that call.
        std::lock_guard stopLock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    expiry.join();
    if (metricsListener_) {
        metricsListener_->stop();
    }
    return ending == ConnectionFront::Ending::Clean ? 0 : 1;
}

void ServiceApp::watchRequests()
{
    // Every reply counts for the metrics, with the time from its whole request to its
    // end; the request log gets a line unless the service is quiet.
    server_->set_logger([this](const httplib::Request &request, const httplib::Response &response) {
        // Without a current stream the request is counted under "other" with a duration of 0
        // seconds.
        const ConnectionStream *stream = ConnectionStream::current();
        const double seconds = stream ? std::chrono::duration<double>(
                                            std::chrono::steady_clock::now() - stream->wholeAt())
                                            .count()
                                      : 0.0;
        metrics_.countRequest(stream ? stream->endpoint() : "other", response.status, seconds);
        if (!options_.quiet) {
            accessLog_.write(request, response, seconds);
        }
    });
    // The gauges are callbacks, so each reads the value at the moment it is asked. The two for the
    // pool give 0 while there is none.
    metrics_.setGauges(Metrics::Gauges{
        [this] { return front_->openConnections(); },
        [this] { return front_->waitingRequests(); },
        [this] { return front_->spoolBytes(); },
        [this] { return front_->bodyMemoryBytes(); },
        [this] { return pool_ ? pool_->waits() : 0; },
        [this] { return pool_ ? pool_->waitSeconds() : 0.0; },
    });
}

// Returns false only when a wanted listener cannot bind; having no metrics host counts as success.
bool ServiceApp::startMetrics()
{
    if (options_.metricsHost.empty()) {
        return true;
    }
    metricsListener_ = std::make_unique<MetricsListener>(metrics_);
    const int port = metricsListener_->bind(options_.metricsHost, options_.metricsPort);
    if (port == 0) {
        std::cerr << "tuneshelf-server: cannot listen on " << options_.metricsHost << ":"
                  << options_.metricsPort << " for the metrics\n";
        // Keeps a non-null metricsListener_ meaning a listener that was started, which is what
        // run() checks when it shuts down.
        metricsListener_.reset();
        return false;
    }
    metricsListener_->start();
    std::cerr << "metrics on http://" << urlHost(options_.metricsHost) << ":" << port << std::endl;
    return true;
}

// Only signals: the thread blocked in run() does the joining and returns the exit status. The flag
// is set under the mutex so that expireLoop cannot miss it between testing it and going to sleep.
void ServiceApp::stop()
{
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    front_->stop();
}

void ServiceApp::expireLoop()
{
    std::unique_lock lock(stopMutex_);
    // The result is true once stopping_ is set and false on a timeout, so the first sweep comes
    // ten minutes after the start. The flag is tested before sleeping, so a stop during a sweep
    // ends the loop at once.
    while (!stopSignal_.wait_for(lock, expiryInterval, [this] { return stopping_; })) {
        // Released during the database work, so that stop() need not wait for a sweep to finish.
        lock.unlock();
        // Each task has its own try: a failure in one does not skip the other, and an exception
        // leaving the thread would terminate the process.
        try {
            motec_->expire();
        } catch (const std::exception &error) {
            std::cerr << "expiring MoTeC logs failed: " << error.what() << "\n";
        }
        try {
            accounts_->expireSessions();
        } catch (const std::exception &error) {
            std::cerr << "expiring sessions failed: " << error.what() << "\n";
        }
        // wait_for needs the lock held when it is called again.
        lock.lock();
    }
}

} // namespace service
