// The scan of a large Setups folder against md5sum over the same files, and the longest
// time the scan held the thread that runs it (the user-interface thread of the program).
// Then the rescan that follows an action: with nothing changed, and with one file rewritten.
// usage: bench_scan HOME [RUNS]   (HOME holds Documents/Assetto Corsa Competizione/Setups)
#include "bench_support.h"
#include "general/debug_log.h"
#include "logic/app_state.h"
#include "logic/local_manager.h"
#include "logic/setup_scan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <qcoro/qcorotask.h>

namespace {

// Processor time of the calling thread, in nanoseconds.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// One run of init(): its milliseconds, and the longest stretch in which the calling thread
// handled no event. A 1 ms timer ticks on that thread while the run waits in its event loop;
// every gap between two ticks (and from the start to the first, from the last to the end)
// is a stretch in which the thread was held, so the longest gap bounds the longest hold from
// above by about a millisecond. On a busy machine a gap also holds the time the thread
// waited for a processor; the thread's own processor time in its longest gap leaves that
// out.
struct Run {
    double ms = 0;
    double blockedMs = 0;
    double busyMs = 0;
};

Run timedInit(LocalManager &local)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 lastCpu = 0;
    Run run;
    const auto gapEnds = [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        run.blockedMs = std::max(run.blockedMs, double(now - last) / 1e6);
        run.busyMs = std::max(run.busyMs, double(cpu - lastCpu) / 1e6);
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
    QCoro::waitFor(local.init());
    gapEnds();
    run.ms = double(last) / 1e6;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_scan HOME [RUNS]\n");
        return 2;
    }
    const QString home = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    bench::useHome(home);
    const DebugLog::Targets quietLog({}, false); // the figures alone on the terminal

    QTemporaryDir config;
    AppState state(bench::configIn(config.path()));
    if (!bench::settingsLoaded(state))
        return 1;

    const double rssBefore = bench::currentRssMb();
    // The first run detects the folder and warms the cache.
    QCoro::waitFor(state.local().init());
    const qsizetype count = state.local().localSetups().size();
    const double rssAfter = bench::currentRssMb();

    std::vector<double> scan, md5;
    double blocked = 0;
    double busy = 0;
    const QString setups = home + QStringLiteral("/Documents/Assetto Corsa Competizione/Setups");
    const QString command =
        QStringLiteral("find '%1' -type f -print0 | xargs -0 md5sum > /dev/null").arg(setups);
    bench::timeShellMs(command); // warm
    for (int i = 0; i < runs; ++i) {
        // A full scan: nothing known from an earlier one.
        state.local().forgetScanMemo();
        const Run run = timedInit(state.local());
        scan.push_back(run.ms);
        blocked = std::max(blocked, run.blockedMs);
        busy = std::max(busy, run.busyMs);
        md5.push_back(bench::timeShellMs(command));
    }

    // The rescan after an action: every file known from the scan before, nothing changed;
    // then one file rewritten (other bytes, same size) before each run.
    QCoro::waitFor(state.local().init());
    std::vector<double> unchanged, oneChanged;
    double rescanBlocked = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = timedInit(state.local());
        unchanged.push_back(run.ms);
        rescanBlocked = std::max(rescanBlocked, run.blockedMs);
    }
    const SetupList before = state.local().localSetups();
    const QString changed = *before.first()->path;
    const auto rewrite = [&changed](const QByteArray &bytes) {
        QFile f(changed);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QByteArray original;
    {
        QFile f(changed);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        original = f.readAll();
    }
    QByteArray bytes = original;
    for (int i = 0; i < runs; ++i) {
        bytes[0] = char('0' + i % 10);
        if (!rewrite(bytes))
            return 1;
        const Run run = timedInit(state.local());
        oneChanged.push_back(run.ms);
        rescanBlocked = std::max(rescanBlocked, run.blockedMs);
    }
    // The data set stays as it was generated.
    if (!rewrite(original) || state.local().localSetups().size() != count)
        return 1;

    const double s = bench::median(scan);
    const double m = bench::median(md5);
    bench::figure(QStringLiteral("scan setups"), double(count), 0);
    bench::figure(QStringLiteral("scan init ms"), s);
    bench::figure(QStringLiteral("scan md5sum ms"), m);
    bench::figure(QStringLiteral("scan/md5sum"), s / m);
    // The longest over all runs.
    bench::figure(QStringLiteral("scan ui blocked max ms"), blocked, 1);
    bench::figure(QStringLiteral("scan ui busy max ms"), busy, 1);
    bench::figure(QStringLiteral("scan rescan nothing changed ms"), bench::median(unchanged));
    bench::figure(QStringLiteral("scan rescan 1 file changed ms"), bench::median(oneChanged));
    bench::figure(QStringLiteral("scan rescan nothing changed/scan"), bench::median(unchanged) / s);
    bench::figure(QStringLiteral("scan rescan ui blocked max ms"), rescanBlocked, 1);
    bench::figure(QStringLiteral("scan peak rss MB"), bench::peakRssMb(), 1);
    bench::figure(QStringLiteral("scan rss per setup KB"),
                  (rssAfter - rssBefore) * 1024.0 / double(count), 2);
    return 0;
}
