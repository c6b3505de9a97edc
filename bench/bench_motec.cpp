// The MoTeC watch, the lap figures of the logs, and the upload.
//   bench_motec tick HOME [RUNS]   a tick without a change against a bare listing of the
//                                  same folder (HOME holds the game's MoTeC folder)
//   bench_motec laps HOME [RUNS]   the lap figures of one log pair against reading its bytes
//                                  bare; of every log through the cache, cold and warm,
//                                  against looking at the files' sizes and times alone
//   bench_motec upload SERVER MB   the peak memory growth while one log of MB megabytes is
//                                  uploaded to a reference service started on 127.0.0.1
#include "bench_support.h"
#include "general/debug_log.h"
#include "general/json_value.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/lap_summary_cache.h"
#include "logic/lap_summary_reader.h"
#include "logic/ld_header.h"
#include "logic/local_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <qcoro/qcorotask.h>

namespace {

int tick(const QString &home, int runs)
{
    bench::useHome(home);
    QTemporaryDir config;
    AppState state(bench::configIn(config.path()));
    if (!bench::settingsLoaded(state))
        return 1;
    LocalManager &local = state.local();
    QCoro::waitFor(local.init()); // the first rescan
    local.stopWatch();
    const QString folder = *local.motecFolder();
    const qsizetype logs = local.motecLogs()->size();

    // Uploads of this (logged-out, id -1) user for every tenth log: the marking pass runs.
    JsonArray uploads;
    for (qsizetype i = 0; i < logs; i += 10)
        uploads.append(JsonObject{{QStringLiteral("owner_id"), QStringLiteral("-1")},
                                  {QStringLiteral("filename"), local.motecLogs()->at(i)->name},
                                  {QStringLiteral("setup_id"), QStringLiteral("s")}});
    local.setMotecOnlineCache(uploads);

    std::vector<double> ticks, listings;
    for (int i = 0; i < runs; ++i) {
        ticks.push_back(bench::timeMs([&] { QCoro::waitFor(local.updateMotec()); }));
        listings.push_back(bench::timeMs([&] { (void)QDir(folder).entryList(); }));
    }
    bench::figure(QStringLiteral("motec logs"), double(logs), 0);
    bench::figure(QStringLiteral("tick ms"), bench::median(ticks), 3);
    bench::figure(QStringLiteral("listing ms"), bench::median(listings), 3);
    bench::figure(QStringLiteral("tick/listing"), bench::median(ticks) / bench::median(listings));
    return 0;
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The longest stretch in which this thread handled no event while `task` ran, and the
// longest processor time this thread spent in one such stretch (which leaves out the time
// it waited for a processor on a busy machine): a 1 ms timer ticks in the event loop that
// waits for the task.
struct Hold {
    double ms = 0;
    double busyMs = 0;
};

template <typename T> Hold longestHold(QCoro::Task<T> task)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 lastCpu = 0;
    Hold hold;
    const auto gapEnds = [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        hold.ms = std::max(hold.ms, double(now - last) / 1e6);
        hold.busyMs = std::max(hold.busyMs, double(cpu - lastCpu) / 1e6);
        last = now;
        lastCpu = cpu;
    };
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, gapEnds);
    tick.start();
    clock.start();
    lastCpu = threadCpuNs();
    QCoro::waitFor(std::move(task));
    gapEnds();
    return hold;
}

int laps(const QString &home, int runs)
{
    QDir folder(home + QStringLiteral("/Documents/Assetto Corsa Competizione/MoTeC"));
    QStringList paths;
    for (const QString &name : folder.entryList({QStringLiteral("*.ld")}, QDir::Files, QDir::Name))
        paths.append(folder.filePath(name));
    if (paths.isEmpty())
        return 1;
    const QStringList sample = paths.mid(0, 500);

    std::vector<double> one, bare, cold, warm, stats;
    Hold held;
    int withFigures = 0;
    for (int run = 0; run < runs; ++run) {
        one.push_back(bench::timeMs([&] {
                          withFigures = 0;
                          for (const QString &path : sample)
                              withFigures += LapSummaryReader::read(path).summary ? 1 : 0;
                      }) *
                      1000.0 / double(sample.size()));
        bare.push_back(bench::timeMs([&] {
                           for (const QString &path : sample) {
                               QFile ldx(LapSummaryReader::ldxPathOf(path));
                               if (ldx.open(QIODevice::ReadOnly))
                                   (void)ldx.readAll();
                               QFile ld(path);
                               if (ld.open(QIODevice::ReadOnly))
                                   (void)ld.read(LdHeader::kBytes);
                           }
                       }) *
                       1000.0 / double(sample.size()));

        LapSummaryCache cache;
        cold.push_back(bench::timeMs([&] {
            const Hold hold = longestHold(cache.summariesOf(paths));
            held.ms = std::max(held.ms, hold.ms);
            held.busyMs = std::max(held.busyMs, hold.busyMs);
        }));
        warm.push_back(bench::timeMs([&] { QCoro::waitFor(cache.summariesOf(paths)); }));
        stats.push_back(bench::timeMs([&] {
            for (const QString &path : paths) {
                (void)QFileInfo(path).lastModified();
                (void)QFileInfo(LapSummaryReader::ldxPathOf(path)).lastModified();
            }
        }));
    }
    bench::figure(QStringLiteral("laps pairs"), double(paths.size()), 0);
    bench::figure(QStringLiteral("laps pairs with figures of 500"), withFigures, 0);
    bench::figure(QStringLiteral("laps one pair us"), bench::median(one), 1);
    bench::figure(QStringLiteral("laps bare read one pair us"), bench::median(bare), 1);
    bench::figure(QStringLiteral("laps one pair/bare read"),
                  bench::median(one) / bench::median(bare));
    bench::figure(QStringLiteral("laps all cold ms"), bench::median(cold), 1);
    bench::figure(QStringLiteral("laps all cached ms"), bench::median(warm), 1);
    bench::figure(QStringLiteral("laps stat all pairs ms"), bench::median(stats), 1);
    bench::figure(QStringLiteral("laps cached/stat"), bench::median(warm) / bench::median(stats));
    // The longest over all cold runs.
    bench::figure(QStringLiteral("laps ui blocked max ms"), held.ms, 1);
    bench::figure(QStringLiteral("laps ui busy max ms"), held.busyMs, 1);
    return 0;
}

int upload(const QString &server, int megabytes)
{
    QTemporaryDir dir;
    QProcess service;
    service.start(server, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                           QStringLiteral("--data"), dir.path() + QStringLiteral("/service"),
                           QStringLiteral("--max-upload-bytes"),
                           QString::number(qint64(megabytes + 16) << 20)});
    if (!service.waitForReadyRead(10000))
        return 1;
    const QString url =
        QString::fromUtf8(service.readLine()).trimmed().section(QLatin1Char(' '), -1);

    // The log, written in pieces so that making it costs no memory here.
    const QString path = dir.path() + QStringLiteral("/Spa-bmw_m4_gt3-5-2024.09.10-18.59.58.ld");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray chunk(1 << 20, 'm');
        for (int i = 0; i < megabytes; ++i)
            f.write(chunk);
    }

    AppState state(bench::configIn(dir.path(), url));
    if (!bench::settingsLoaded(state))
        return 1;
    QCoro::waitFor(
        state.access().createAccount(QStringLiteral("bench"), QStringLiteral("bench-password")));
    QCoro::waitFor(
        state.access().tryLogin(QStringLiteral("bench"), QStringLiteral("bench-password")));

    const auto log = Motec_log::fromPath(path);
    const Setup setup(SetupFields{.name = QStringLiteral("a.json"),
                                  .content = QStringLiteral("{\"carName\": \"bmw_m4_gt3\"}"),
                                  .track = QStringLiteral("Spa"),
                                  .id = QStringLiteral("bench-setup")});
    QCoro::waitFor(state.catalogue().uploadSetup(setup));

    // A plain event loop: QTest::qWaitFor sleeps between rounds and would throttle the body.
    const double before = bench::currentRssMb();
    qint64 sent = 0, total = -1;
    QEventLoop loop;
    const double ms = bench::timeMs([&] {
        QCoro::waitFor(state.catalogue().uploadMotecData(*log, setup, [&](qint64 s, qint64 t) {
            sent = s;
            total = t;
            if (s == t)
                loop.quit();
        }));
        loop.exec();
    });
    QTimer::singleShot(500, &loop, &QEventLoop::quit); // the reply
    loop.exec();
    bench::figure(QStringLiteral("upload MB"), megabytes, 0);
    bench::figure(QStringLiteral("upload ms"), ms, 0);
    bench::figure(QStringLiteral("upload rss before MB"), before, 1);
    bench::figure(QStringLiteral("upload rss growth MB"), bench::peakRssMb() - before, 1);
    service.terminate();
    service.waitForFinished();
    return sent == total ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const DebugLog::Targets quietLog({}, false); // the figures alone on the terminal
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QStringLiteral("tick") && argc > 2)
        return tick(QString::fromLocal8Bit(argv[2]), argc > 3 ? std::atoi(argv[3]) : 15);
    if (mode == QStringLiteral("laps") && argc > 2)
        return laps(QString::fromLocal8Bit(argv[2]), argc > 3 ? std::atoi(argv[3]) : 7);
    if (mode == QStringLiteral("upload") && argc > 3)
        return upload(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr,
                 "usage: bench_motec tick HOME [RUNS] | laps HOME [RUNS] | upload SERVER MB\n");
    return 2;
}
