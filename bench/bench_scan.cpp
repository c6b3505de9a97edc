// The scan of a large Setups folder against md5sum over the same files.
// usage: bench_scan HOME [RUNS]   (HOME holds Documents/Assetto Corsa Competizione/Setups)
#include "bench_support.h"
#include "general/debug_log.h"
#include "logic/app_state.h"
#include "logic/local_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <qcoro/qcorotask.h>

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
    DebugLog::setStderrEnabled(false);

    QTemporaryDir config;
    AppState state(bench::configIn(config.path()));
    if (!bench::settingsLoaded(state))
        return 1;

    const double rssBefore = bench::currentRssMb();
    // The first run detects the folder and warms the cache.
    QCoro::waitFor(LocalManager().init());
    const qsizetype count = LocalManager::localSetups().size();
    const double rssAfter = bench::currentRssMb();

    std::vector<double> scan, md5;
    const QString setups = home + "/Documents/Assetto Corsa Competizione/Setups";
    const QString command =
        QString("find '%1' -type f -print0 | xargs -0 md5sum > /dev/null").arg(setups);
    bench::timeShellMs(command); // warm
    for (int i = 0; i < runs; ++i) {
        scan.push_back(bench::timeMs([] { QCoro::waitFor(LocalManager().init()); }));
        md5.push_back(bench::timeShellMs(command));
    }
    const double s = bench::median(scan);
    const double m = bench::median(md5);
    bench::figure("scan setups", double(count), 0);
    bench::figure("scan init ms", s);
    bench::figure("scan md5sum ms", m);
    bench::figure("scan/md5sum", s / m);
    bench::figure("scan peak rss MB", bench::peakRssMb(), 1);
    bench::figure("scan rss per setup KB", (rssAfter - rssBefore) * 1024.0 / double(count), 2);
    return 0;
}
