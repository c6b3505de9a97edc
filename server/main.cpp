// tuneshelf-server: the Tuneshelf online service.
#include "db/postgres/pg_connection.h"
#include "server_options.h"
#include "service_app.h"
#include "store/sqlite_migration.h"

#include <sodium.h>

#include "support/platform.h"

#include <iostream>
#include <thread>

int main(int argc, char **argv)
{
    const auto parsed = service::parseServerOptions(argc, argv);
    if (!parsed.options) {
        std::cerr << "tuneshelf-server: " << parsed.error << "\n\n" << service::usageText();
        return 2;
    }
    if (parsed.options->version) {
        std::cout << "tuneshelf-server " TUNESHELF_VERSION "\n";
        return 0;
    }
    if (parsed.options->help) {
        std::cout << service::usageText();
        return 0;
    }
    if (sodium_init() < 0) {
        std::cerr << "tuneshelf-server: libsodium could not start\n";
        return 1;
    }
    if (!parsed.options->migrateFrom.empty()) {
        try {
            service::PgConnection target(parsed.options->database);
            for (const auto &[what, count] :
                 service::migrateSqliteToPostgres(parsed.options->migrateFrom, target)) {
                std::cout << what << ": " << count << "\n";
            }
            return 0;
        } catch (const std::exception &error) {
            std::cerr << "tuneshelf-server: migration failed: " << error.what() << "\n";
            return 1;
        }
    }

    // SIGINT and SIGTERM are taken by one thread that stops the server cleanly; every
    // other thread is started after them and leaves them to it.
    const service::platform::StopSignals stopSignals;
    service::ServiceApp app(*parsed.options);
    std::thread signalWaiter([&app, &stopSignals] {
        stopSignals.wait();
        app.stop();
    });
    const int status = app.run();
    // Wake the waiter if no signal came, so that it ends before the service does.
    stopSignals.wake();
    signalWaiter.join();
    return status;
}
