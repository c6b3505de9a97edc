// The start from a saved session until My Setups is loaded (the version check, the
// catalogue with its car icons and the marketplace, the friends list) against the
// reference service holding a realistic catalogue: 200 setups of the user (also local
// files), 2,000 shared by others in the marketplace, 30 cars. Between the program and the
// service stands a proxy that adds 25 ms each way (a 50 ms round trip) and costs a new
// connection one round trip for its handshake.
//
// usage: bench_startup SERVER_BIN [RUNS]
// Prints the requests of one start, the connections they took, and the start's time over
// N round trips (1.0 would be one round trip per request and nothing else).
//
// It uses only the program's public start-up operations, so the same file builds against
// an older tree (where they were static) for a side-by-side figure.
#include "bench_support.h"
#include "delay_proxy.h"
#include "gendata.h"
#include "general/debug_log.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/startup.h"
#include "seeded_service.h"
#include "service_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <stdexcept>

// Trees whose program state owns its handlers have this file; older ones call them
// statically.
#if __has_include("widgets/setup_actions.h")
#define TUNESHELF_OWNED_STATE 1
#endif

namespace {

constexpr int kOneWayMs = 25;
constexpr int kOwnSetups = 200;
constexpr int kMarketSetups = 2000;
constexpr int kCars = 30;
constexpr int kOtherUsers = 10;
const QString kUser = QStringLiteral("driver");

struct Figures {
    qsizetype setups = 0; // My Setups' list
    qsizetype market = 0; // the marketplace's
    int requests = 0;
    int connections = 0;
    double ms = 0;
};

// One start, from the saved session until My Setups would open.
Figures measure(const QString &configFolder, bench::DelayProxy &proxy)
{
    AppState state(bench::configIn(configFolder, proxy.url()));
    if (!bench::settingsLoaded(state))
        throw std::runtime_error("the settings did not load");
    proxy.resetCounts();
    QElapsedTimer clock;
    clock.start();
    bool opened = false;
    StartupHooks hooks{.openMySetups = [&] { opened = true; }};
#ifdef TUNESHELF_OWNED_STATE
    if (!QCoro::waitFor(Startup::restoreSession(state)))
        throw std::runtime_error("no saved session");
    QCoro::waitFor(state.access().getVersionInfo());
    QCoro::waitFor(Startup::load(state, std::move(hooks)));
    const qsizetype setups = state.catalogue().allSetups().size();
    const qsizetype market = state.catalogue().marketSetups().size();
#else
    if (!QCoro::waitFor(Startup::restoreSession()))
        throw std::runtime_error("no saved session");
    QCoro::waitFor(AccessHandler().getVersionInfo());
    QCoro::waitFor(Startup::load(std::move(hooks)));
    const qsizetype setups = DataHandler::allSetups().size();
    const qsizetype market = DataHandler::marketSetups().size();
#endif
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!opened)
        throw std::runtime_error("the start did not reach My Setups");
    return {setups, market, proxy.requests(), proxy.connections(), ms};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup SERVER_BIN [RUNS]\n");
        return 2;
    }
    qputenv("TUNESHELF_SERVER_BIN", argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const DebugLog::Targets quietLog({}, false); // the figures alone on the terminal

    QTemporaryDir home;
    bench::useHome(home.path());
    // The service's database in memory when it can be: seeding writes 4,000 times.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    // Eleven accounts from one address: past the service's hourly limit for new accounts.
    ServiceProcess service({QStringLiteral("--account-limit"), QStringLiteral("100")});

    // The catalogue: the user's setups are local files and published; others share theirs.
    const QString token = bench::seedCatalogue(service.url(), home.path(), kUser, kOwnSetups,
                                               kMarketSetups, kCars, kOtherUsers)
                              .token;

    // The saved session of an earlier run.
    const QString config = home.path() + "/config";
    {
        AppState state(bench::configIn(config));
        if (!bench::settingsLoaded(state))
            throw std::runtime_error("the settings did not load");
        state.settings().updateSetting("token", token);
    }

    bench::DelayProxy proxy(service.url(), kOneWayMs);
    std::vector<double> ratios;
    Figures last;
    for (int run = 0; run < runs; ++run) {
        last = measure(config, proxy);
        ratios.push_back(last.ms / (last.requests * 2.0 * kOneWayMs));
    }
    bench::figure("startup setups listed", double(last.setups), 0);
    bench::figure("startup marketplace setups", double(last.market), 0);
    bench::figure("startup requests", last.requests, 0);
    bench::figure("startup connections", last.connections, 0);
    bench::figure("startup ms", last.ms, 0);
    bench::figure("startup / round trips", bench::median(ratios), 2);
    return 0;
}
