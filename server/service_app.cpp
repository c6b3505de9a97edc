#include "service_app.h"

#include "endpoints/account_endpoints.h"
#include "endpoints/friend_endpoints.h"
#include "endpoints/motec_endpoints.h"
#include "endpoints/setup_endpoints.h"
#include "endpoints/static_endpoints.h"
#include "http/json_reply.h"
#include "http/router.h"
#include "store/demo_seed.h"
#include "store/schema.h"

#include <httplib.h>

#include <iostream>
#include <thread>

namespace service {

namespace {

constexpr auto expiryInterval = std::chrono::minutes(10);

std::string urlHost(const std::string &host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

} // namespace

ServiceApp::ServiceApp(ServerOptions options)
    : options_(std::move(options)), clock_(options_.clockOffset), hasher_(options_.hashCost),
      icons_(brands_), server_(std::make_unique<httplib::Server>())
{
}

ServiceApp::~ServiceApp() = default;

void ServiceApp::openData()
{
    std::filesystem::create_directories(options_.dataDir);
    std::filesystem::permissions(options_.dataDir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    pool_ = std::make_unique<ConnectionPool>(options_.dataDir / "tuneshelf.sqlite3",
                                             static_cast<std::size_t>(options_.threads) + 2);
    {
        auto db = pool_->acquire();
        applySchema(*db);
    }
    accounts_ = std::make_unique<AccountStore>(*pool_, hasher_, clock_);
    setups_ = std::make_unique<SetupStore>(*pool_, clock_);
    friends_ = std::make_unique<FriendStore>(*pool_, clock_);
    motec_ = std::make_unique<MotecStore>(*pool_, options_.dataDir / "motec", clock_);
    versions_ = std::make_unique<VersionTable>(*pool_);
    motec_->prepare();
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
        std::cerr << "tuneshelf-server: cannot open " << options_.dataDir << ": " << error.what()
                  << "\n";
        return 1;
    }
    const int threads = options_.threads;
    server_->new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(threads));
    };
    // RequestReader sets the real limits; this only bounds what the library itself reads.
    server_->set_payload_max_length(options_.maxUploadBytes + 24 * 1024 * 1024);
    if (!options_.quiet) {
        server_->set_logger(
            [this](const httplib::Request &request, const httplib::Response &response) {
                accessLog_.write(request, response);
            });
    }
    server_->set_error_handler([](const httplib::Request &, httplib::Response &response) {
        if (response.body.empty()) {
            reply::json(response, response.status,
                        {{"message", response.status == 404 ? "Not found."
                                                            : "The request could not be served."}});
        }
    });

    Router router(*server_, *accounts_, options_.maxUploadBytes);
    AccountEndpoints accountEndpoints(*accounts_, *versions_);
    SetupEndpoints setupEndpoints(*setups_, *motec_, brands_);
    FriendEndpoints friendEndpoints(*friends_);
    MotecEndpoints motecEndpoints(*motec_, *setups_);
    StaticEndpoints staticEndpoints(icons_, *motec_, *versions_);
    accountEndpoints.registerOn(router);
    setupEndpoints.registerOn(router);
    friendEndpoints.registerOn(router);
    motecEndpoints.registerOn(router);
    staticEndpoints.registerOn(router);

    int port = options_.port;
    if (port == 0) {
        port = server_->bind_to_any_port(options_.host);
        if (port < 0) {
            port = 0;
        }
    } else if (!server_->bind_to_port(options_.host, port)) {
        port = 0;
    }
    if (port == 0) {
        std::cerr << "tuneshelf-server: cannot listen on " << options_.host << ":" << options_.port
                  << "\n";
        return 1;
    }
    // The socket listens from here on: connections wait in its queue until accepted.
    std::cout << "listening on http://" << urlHost(options_.host) << ":" << port << std::endl;

    std::thread expiry([this] { expireLoop(); });
    std::unique_lock lock(stopMutex_);
    const bool stoppedEarly = stopping_;
    lock.unlock();
    const bool clean = stoppedEarly || server_->listen_after_bind();
    {
        std::lock_guard stopLock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    expiry.join();
    return clean ? 0 : 1;
}

void ServiceApp::stop()
{
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    server_->stop();
}

void ServiceApp::expireLoop()
{
    std::unique_lock lock(stopMutex_);
    while (!stopSignal_.wait_for(lock, expiryInterval, [this] { return stopping_; })) {
        lock.unlock();
        try {
            motec_->expire();
        } catch (const std::exception &error) {
            std::cerr << "expiring MoTeC logs failed: " << error.what() << "\n";
        }
        lock.lock();
    }
}

} // namespace service
