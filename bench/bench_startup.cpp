// The start from a saved session until My Setups is loaded (the version check, the
// catalogue with its car icons and the marketplace, the friends list) against the
// reference service holding a realistic catalogue: 200 setups of the user (also local
// files), 2,000 shared by others in the marketplace, 30 cars. Between the program and the
// service stands a proxy that adds half a round trip each way (50 ms and 300 ms round
// trips) and costs a new connection one round trip for its handshake.
//
// usage: bench_startup SERVER_BIN [RUNS] [timeline|bytes]
// Prints the requests of one start at 50 ms, the connections they took, and the start's
// time over N round trips (1.0 would be one round trip per request and nothing else); then
// the start's time in round trips, cold (no reply kept from an earlier start) and warm (the
// second start, nothing changed on the service), and the bytes the cold start received.
// With "bytes", one cold start at 50 ms alone: what it listed, its requests and its bytes.
// With "timeline", the requests of the first cold and warm start at each round trip are
// listed too, as the proxy saw them: connection, start and end in ms, status, bytes, path.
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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <stdexcept>

// Trees whose program state owns its handlers have this file; older ones call them
// statically.
#if __has_include("widgets/setups/setup_actions.h")
#define TUNESHELF_OWNED_STATE 1
#include "general/start_chain.h"
#endif

namespace {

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
    qint64 bytes = 0; // received from the proxy
    double ms = 0;
    QList<bench::DelayProxy::Exchange> timeline;
    QStringList log; // the program's log lines of the start, each with its time in ms
};

void printTimeline(const QString &title, const Figures &f)
{
    std::printf("%s\n", qPrintable(title));
    for (const auto &e : f.timeline)
        std::printf("  c%-2d %6lld %6lld  %3d %9lld  %s\n", e.connection, qlonglong(e.start),
                    qlonglong(e.end), e.status, qlonglong(e.bytes), e.path.constData());
    std::printf("  until My Setups: %.0f ms\n", f.ms);
    std::printf("the program's log of that start (ms, line)\n");
    for (const QString &line : f.log)
        std::printf("  %s\n", qPrintable(line));
}

// The bench's settings; the service's last replies are kept where the installed program
// keeps them (its cache location, inside the bench's home).
AppConfig configFor(const QString &folder, std::optional<QString> serviceUrl = std::nullopt)
{
    AppConfig config = bench::configIn(folder, std::move(serviceUrl));
#ifdef TUNESHELF_OWNED_STATE
    config.cacheFolder = AppState::defaultConfig().cacheFolder;
#endif
    return config;
}

// The kept replies and pictures of earlier starts, gone: the next start is cold.
void forgetKeptReplies()
{
#ifdef TUNESHELF_OWNED_STATE
    const QString folder = AppState::defaultConfig().cacheFolder;
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
#endif
}

// One start, from the saved session until My Setups would open.
Figures measure(const QString &configFolder, bench::DelayProxy &proxy, bool sideBySide = true)
{
    AppState state(configFor(configFolder, proxy.url()));
#ifdef TUNESHELF_OWNED_STATE
    state.gateway().setAskingAhead(sideBySide);
#else
    (void)sideBySide;
#endif
    if (!bench::settingsLoaded(state))
        throw std::runtime_error("the settings did not load");
    proxy.resetCounts();
    QElapsedTimer clock;
    clock.start();
    QStringList log;
    const int sink = DebugLog::addSink([&](const QString &line) {
        if (log.size() < 400)
            log << QStringLiteral("%1 %2").arg(clock.elapsed(), 6).arg(line.left(120));
    });
    bool opened = false;
    StartupHooks hooks{.openMySetups = [&] { opened = true; }};
#ifdef TUNESHELF_OWNED_STATE
    if (!QCoro::waitFor(Startup::restoreSession(state)))
        throw std::runtime_error("no saved session");
    // The version check goes beside the load: neither needs the other's answer.
    bool checked = false;
    auto check = [&]() -> QCoro::Task<void> {
        co_await state.access().getVersionInfo();
        checked = true;
    };
    startChain(check(), "the version check");
    QCoro::waitFor(Startup::load(state, std::move(hooks)));
    while (!checked)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
    DebugLog::removeSink(sink);
    if (!opened)
        throw std::runtime_error("the start did not reach My Setups");
    return {setups,           market, proxy.requests(), proxy.connections(), proxy.bytesDown(), ms,
            proxy.timeline(), log};
}

int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup SERVER_BIN [RUNS]\n");
        return 2;
    }
    qputenv("TUNESHELF_SERVER_BIN", argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool timeline = argc > 3 && std::strcmp(argv[3], "timeline") == 0;
    const bool bytesOnly = argc > 3 && std::strcmp(argv[3], "bytes") == 0;
    // The figures alone on the terminal.
#ifdef TUNESHELF_OWNED_STATE
    const DebugLog::Targets quietLog({}, false);
#else
    DebugLog::setStderrEnabled(false);
#endif

    QTemporaryDir home;
    bench::useHome(home.path());
    // The kept replies of the service inside the bench's home.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/.cache")));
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
    const QString config = home.path() + QStringLiteral("/config");
    {
        AppState state(configFor(config));
        if (!bench::settingsLoaded(state))
            throw std::runtime_error("the settings did not load");
        state.settings().updateSetting(QStringLiteral("token"), token);
    }

    if (bytesOnly) {
        bench::DelayProxy proxy(service.url(), 25);
        forgetKeptReplies();
        const Figures f = measure(config, proxy);
        bench::figure(QStringLiteral("startup setups listed"), double(f.setups), 0);
        bench::figure(QStringLiteral("startup marketplace setups"), double(f.market), 0);
        bench::figure(QStringLiteral("startup requests"), f.requests, 0);
        bench::figure(QStringLiteral("startup cold bytes received"), double(f.bytes), 0);
        return 0;
    }

    // At 50 ms: the figures of the earlier benchmark (each start cold) and the cold and warm
    // starts in round trips; at 300 ms the cold and warm starts again.
    for (const int roundTripMs : {50, 300}) {
        bench::DelayProxy proxy(service.url(), roundTripMs / 2);
        const int starts = roundTripMs == 50 ? runs : std::max(1, runs / 2);
        std::vector<double> ratios;
        std::vector<double> cold;
        std::vector<double> warm;
        Figures first;
        for (int run = 0; run < starts; ++run) {
            forgetKeptReplies();
            const Figures f = measure(config, proxy);
            if (run == 0)
                first = f;
            ratios.push_back(f.ms / (f.requests * double(roundTripMs)));
            cold.push_back(f.ms / roundTripMs);
            const Figures w = measure(config, proxy);
            warm.push_back(w.ms / roundTripMs);
            if (timeline && run == 0) {
                printTimeline(QStringLiteral("cold start at %1 ms").arg(roundTripMs), f);
                printTimeline(QStringLiteral("warm start at %1 ms").arg(roundTripMs), w);
            }
        }
        const QString at = roundTripMs == 50 ? QString() : QStringLiteral(" at 300 ms");
        if (roundTripMs == 50) {
            bench::figure(QStringLiteral("startup setups listed"), double(first.setups), 0);
            bench::figure(QStringLiteral("startup marketplace setups"), double(first.market), 0);
            bench::figure(QStringLiteral("startup requests"), first.requests, 0);
            bench::figure(QStringLiteral("startup connections"), first.connections, 0);
            bench::figure(QStringLiteral("startup ms"), first.ms, 0);
            bench::figure(QStringLiteral("startup / round trips"), bench::median(ratios), 2);
        }
        bench::figure(QStringLiteral("startup cold / round trip") + at, bench::median(cold), 1);
        bench::figure(QStringLiteral("startup warm / round trip") + at, bench::median(warm), 1);
        if (roundTripMs == 50)
            bench::figure(QStringLiteral("startup cold bytes received"), double(first.bytes), 0);
#ifdef TUNESHELF_OWNED_STATE
        // The same tree with every request waiting for its turn, as before.
        forgetKeptReplies();
        const Figures coldInSeries = measure(config, proxy, false);
        const Figures warmInSeries = measure(config, proxy, false);
        bench::figure(QStringLiteral("startup cold / round trip, requests in series") + at,
                      coldInSeries.ms / roundTripMs, 1);
        bench::figure(QStringLiteral("startup warm / round trip, requests in series") + at,
                      warmInSeries.ms / roundTripMs, 1);
        if (roundTripMs == 50)
            bench::figure(QStringLiteral("startup cold bytes received, requests in series"),
                          double(coldInSeries.bytes), 0);
#endif
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_startup: %s\n", error.what());
        return 1;
    }
}
