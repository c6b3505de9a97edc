// The running service: the database, the stores, the endpoints and the HTTP server.
#pragma once

#include "db/connection_pool.h"
#include "http/access_log.h"
#include "server_options.h"
#include "store/account_store.h"
#include "store/friend_store.h"
#include "store/motec_store.h"
#include "store/password_hasher.h"
#include "store/setup_store.h"
#include "store/version_table.h"
#include "support/car_brands.h"
#include "support/clock.h"
#include "support/hash_gate.h"
#include "support/icon_painter.h"
#include "support/metrics.h"
#include "support/spool_folder.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace service {

class ConnectionFront;
class HttpServer;
class MetricsListener;

class ServiceApp {
public:
    explicit ServiceApp(ServerOptions options);
    ~ServiceApp();

    // Opens the data folder, seeds it when asked, then serves until stop(). Returns the
    // process exit status.
    int run();
    void stop();

private:
    void openData();
    void openSqlite();
    void openPostgres();
    void expireLoop();
    void watchRequests();
    bool startMetrics();

    ServerOptions options_;
    Clock clock_;
    PasswordHasher hasher_;
    HashGate hashGate_;
    CarBrands brands_;
    IconPainter icons_;
    Metrics metrics_;
    AccessLog accessLog_;
    std::unique_ptr<ConnectionPool> pool_;
    // With PostgreSQL: this instance's folder for uploads being received.
    std::unique_ptr<SpoolFolder> spool_;
    std::unique_ptr<AccountStore> accounts_;
    std::unique_ptr<SetupStore> setups_;
    std::unique_ptr<FriendStore> friends_;
    std::unique_ptr<MotecStore> motec_;
    std::unique_ptr<VersionTable> versions_;
    std::unique_ptr<HttpServer> server_;
    std::unique_ptr<ConnectionFront> front_;
    std::unique_ptr<MetricsListener> metricsListener_;

    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
};

} // namespace service
