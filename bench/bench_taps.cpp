// The taps on the setup tiles, as the pages run them with the program's logic (no window):
// publish, a change of the borrowing policy, take offline, install from the marketplace and
// uninstall, each followed by the reload its page runs. Against the reference service
// holding 200 setups of the user and 2,000 on the marketplace over 30 cars, with a local
// library of 10,000 files, behind the proxy that adds 25 ms each way.
//
// usage: bench_taps SERVER_BIN [RUNS]
// For each tap: the requests it sent, the bytes it received, and the time from the tap
// until the pages' data shows its outcome, over the 50 ms round trip. Then the largest of
// them, and the bytes of a second start against the first.
//
// The same file builds against the tree before the program state owned its handlers (they
// were static there), for a side-by-side figure.
#include "bench_support.h"
#include "delay_proxy.h"
#include "general/debug_log.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "logic/startup.h"
#include "seeded_service.h"
#include "service_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <stdexcept>

// Trees whose program state owns its handlers have this file; older ones call them
// statically.
#if __has_include("widgets/setups/setup_actions.h")
#define TUNESHELF_OWNED_STATE 1
#endif

namespace {

constexpr int kOneWayMs = 25;
constexpr int kOwnSetups = 200;
constexpr int kMarketSetups = 2000;
constexpr int kCars = 30;
constexpr int kOtherUsers = 10;
constexpr int kLocalFiles = 10000;
const QString kUser = QStringLiteral("driver");

// The program's logic as the pages use it, in either tree.
class Program {
public:
    explicit Program(AppState &state) : state_(state) {}

#ifdef TUNESHELF_OWNED_STATE
    DataHandler &catalogue()
    {
        return state_.catalogue();
    }
    LocalManager &local()
    {
        return state_.local();
    }
    QCoro::Task<bool> restoreSession()
    {
        return Startup::restoreSession(state_);
    }
    QCoro::Task<void> load(StartupHooks hooks)
    {
        return Startup::load(state_, std::move(hooks));
    }
    QCoro::Task<bool> versionInfo()
    {
        return state_.access().getVersionInfo();
    }
    // Runs `check` whenever the pages would draw again.
    QMetaObject::Connection onChanged(std::function<void()> check)
    {
        return QObject::connect(&state_.catalogue(), &DataHandler::changed, std::move(check));
    }
#else
    struct Statics {
        QCoro::Task<void> init(DataHandler::InitOptions options = {})
        {
            return DataHandler::init(std::move(options));
        }
        QCoro::Task<SetupList> getMarketSetups() { return DataHandler::getMarketSetups(); }
        QCoro::Task<bool> uploadSetup(const Setup &s) { return DataHandler::uploadSetup(s); }
        QCoro::Task<bool> takeOfflineSetup(const Setup &s)
        {
            return DataHandler::takeOfflineSetup(s);
        }
        QCoro::Task<std::optional<SharingInfo>> setSharingPolicy(const Setup &s, QString p)
        {
            return DataHandler::setSharingPolicy(s, std::move(p));
        }
        SetupList allSetups() { return DataHandler::allSetups(); }
        SetupList marketSetups() { return DataHandler::marketSetups(); }
        SetupList localSetups() { return DataHandler::localSetups(); }
        bool isLocal(const Setup &s) { return DataHandler::isLocal(s); }
        bool isOnline(const Setup &s) { return DataHandler::isOnline(s); }
        bool isShared(const Setup &s) { return DataHandler::isShared(s); }
    };
    Statics &catalogue()
    {
        return statics_;
    }
    LocalManager &local()
    {
        return local_;
    }
    QCoro::Task<bool> restoreSession()
    {
        return Startup::restoreSession();
    }
    QCoro::Task<void> load(StartupHooks hooks)
    {
        return Startup::load(std::move(hooks));
    }
    QCoro::Task<bool> versionInfo()
    {
        return AccessHandler().getVersionInfo();
    }
    // The pages of that tree draw again when their own reload has ended.
    QMetaObject::Connection onChanged(std::function<void()>)
    {
        return {};
    }

private:
    Statics statics_;
    LocalManager local_;

public:
#endif

    // The reloads of the two pages.
    QCoro::Task<void> reloadMySetups()
    {
        DataHandler::InitOptions options;
        co_await catalogue().init(std::move(options));
    }
    QCoro::Task<void> reloadMarketplace()
    {
        co_await local().init();
        DataHandler::InitOptions options{.blockLocal = true};
        co_await catalogue().init(std::move(options));
        co_await catalogue().getMarketSetups();
    }

private:
    AppState &state_;
};

struct Tap {
    int requests = 0;
    qint64 bytes = 0;
    double roundTrips = 0;
};

// One tap: `chain` runs to its end; the time is taken when `shows` first holds.
Tap tap(Program &program, bench::DelayProxy &proxy, const std::function<QCoro::Task<void>()> &chain,
        const std::function<bool()> &shows)
{
    proxy.resetCounts();
    QElapsedTimer clock;
    clock.start();
    double shownMs = -1;
    const auto check = [&] {
        if (shownMs < 0 && shows())
            shownMs = double(clock.nsecsElapsed()) / 1e6;
    };
    const QMetaObject::Connection watch = program.onChanged(check);
    QCoro::waitFor(chain());
    check();
    QObject::disconnect(watch);
    if (shownMs < 0)
        throw std::runtime_error("a tap did not show its outcome");
    return {proxy.requests(), proxy.bytesDown(), shownMs / (2.0 * kOneWayMs)};
}

// A start from the saved session; the bytes it received.
qint64 start(Program &program, bench::DelayProxy &proxy)
{
    proxy.resetCounts();
    if (!QCoro::waitFor(program.restoreSession()))
        throw std::runtime_error("no saved session");
    QCoro::waitFor(program.versionInfo());
    bool opened = false;
    StartupHooks hooks{.openMySetups = [&] { opened = true; }};
    QCoro::waitFor(program.load(std::move(hooks)));
    if (!opened)
        throw std::runtime_error("the start did not reach My Setups");
    return proxy.bytesDown();
}

SetupPtr named(const SetupList &list, const QString &name)
{
    for (const SetupPtr &s : list)
        if (s->name == name)
            return s;
    throw std::runtime_error("no setup " + name.toStdString());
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

int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_taps SERVER_BIN [RUNS]\n");
        return 2;
    }
    qputenv("TUNESHELF_SERVER_BIN", argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const DebugLog::Targets quietLog({}, false); // the figures alone on the terminal

    QTemporaryDir home;
    bench::useHome(home.path());
    // The trash and the kept replies of the service inside the bench's home.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/.cache")));
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    ServiceProcess service({QStringLiteral("--account-limit"), QStringLiteral("100")});

    const bench::SeededCatalogue seeded = bench::seedCatalogue(
        service.url(), home.path(), kUser, kOwnSetups, kMarketSetups, kCars, kOtherUsers);
    // The rest of the library: files the user never published.
    const auto unpublished = bench::setupsOverCars(kLocalFiles - kOwnSetups, 13, kCars);
    bench::writeSetupFiles(home.path(), unpublished);
    const QString config = home.path() + QStringLiteral("/config");
    {
        AppState state(configFor(config));
        if (!bench::settingsLoaded(state))
            throw std::runtime_error("the settings did not load");
        state.settings().updateSetting(QStringLiteral("token"), seeded.token);
    }

    bench::DelayProxy proxy(service.url(), kOneWayMs);
    qint64 firstStart = 0;
    {
        AppState state(configFor(config, proxy.url()));
        if (!bench::settingsLoaded(state))
            throw std::runtime_error("the settings did not load");
        Program program(state);
        firstStart = start(program, proxy);
    }
    AppState state(configFor(config, proxy.url()));
    if (!bench::settingsLoaded(state))
        throw std::runtime_error("the settings did not load");
    Program program(state);
    const qint64 secondStart = start(program, proxy);

    auto &catalogue = program.catalogue();
    const SetupPtr mine =
        named(catalogue.localSetups(), QString::fromStdString(unpublished.front().name));
    SetupPtr theirs;
    for (const SetupPtr &s : catalogue.marketSetups())
        if (!catalogue.isLocal(*s)) {
            theirs = s;
            break;
        }
    if (!theirs)
        throw std::runtime_error("every marketplace setup is installed");

    struct Kind {
        const char *name;
        std::function<QCoro::Task<void>()> chain;
        std::function<bool()> shows;
    };
    const auto mySetups = [&](const std::function<QCoro::Task<void>()> &request) {
        return [&program, request]() -> QCoro::Task<void> {
            co_await request();
            co_await program.reloadMySetups();
        };
    };
    const auto marketplace = [&](const std::function<QCoro::Task<void>()> &request) {
        return [&program, request]() -> QCoro::Task<void> {
            co_await request();
            co_await program.reloadMarketplace();
        };
    };
    const std::vector<Kind> kinds = {
        {"publish", mySetups([&]() -> QCoro::Task<void> { co_await catalogue.uploadSetup(*mine); }),
         [&] { return catalogue.isOnline(*mine); }},
        {"policy change", mySetups([&]() -> QCoro::Task<void> {
             co_await catalogue.setSharingPolicy(*mine, QStringLiteral("everyone"));
         }),
         [&] { return catalogue.isShared(*mine); }},
        {"take offline",
         mySetups([&]() -> QCoro::Task<void> { co_await catalogue.takeOfflineSetup(*mine); }),
         [&] { return !catalogue.isOnline(*mine); }},
        {"install", marketplace([&]() -> QCoro::Task<void> {
             co_await program.local().installSetup(*theirs);
         }),
         [&] { return catalogue.isLocal(*theirs); }},
        {"uninstall",
         marketplace([&]() -> QCoro::Task<void> { co_await program.local().uninstall(*theirs); }),
         [&] { return !catalogue.isLocal(*theirs); }},
    };

    std::vector<std::vector<Tap>> taps(kinds.size());
    for (int run = 0; run < runs; ++run)
        for (size_t k = 0; k < kinds.size(); ++k)
            taps[k].push_back(tap(program, proxy, kinds[k].chain, kinds[k].shows));

    qint64 bytesMax = 0;
    double roundTripsMax = 0;
    for (size_t k = 0; k < kinds.size(); ++k) {
        std::vector<double> requests, bytes, roundTrips;
        for (const Tap &t : taps[k]) {
            requests.push_back(t.requests);
            bytes.push_back(double(t.bytes));
            roundTrips.push_back(t.roundTrips);
        }
        const QString name = QString::fromLatin1(kinds[k].name);
        bench::figure(QStringLiteral("tap %1 requests").arg(name), bench::median(requests), 0);
        bench::figure(QStringLiteral("tap %1 bytes received").arg(name), bench::median(bytes), 0);
        bench::figure(QStringLiteral("tap %1 time / round trip").arg(name),
                      bench::median(roundTrips), 2);
        bytesMax = std::max(bytesMax, qint64(bench::median(bytes)));
        roundTripsMax = std::max(roundTripsMax, bench::median(roundTrips));
    }
    bench::figure(QStringLiteral("first start bytes"), double(firstStart), 0);
    bench::figure(QStringLiteral("second start bytes"), double(secondStart), 0);
    bench::figure(QStringLiteral("taps bytes received max"), double(bytesMax), 0);
    bench::figure(QStringLiteral("taps time / round trip max"), roundTripsMax, 2);
    bench::figure(QStringLiteral("second start bytes / first start"),
                  firstStart > 0 ? double(secondStart) / double(firstStart) : 0, 3);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_taps: %s\n", error.what());
        return 1;
    }
}
