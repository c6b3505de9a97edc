/*
 * Points the process at a chosen home folder, builds its configuration, and takes time, CPU and
 * memory readings for the benchmarks. CPU time and page faults count up from the start of the
 * process, so a stretch of work costs the difference of two readings, while the peak memory never
 * falls. No state is kept here between calls.
 */
#include "bench_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

void useHome(const QString &home)
{
    qputenv("HOME", QFile::encodeName(home));
    // If set, it would take precedence over the .config folder under HOME.
    qunsetenv("XDG_CONFIG_HOME");
}

AppConfig configIn(const QString &folder, std::optional<QString> serviceUrl)
{
    return AppConfig{.settings = {.settingsFile = folder + QStringLiteral("/settings.ini"),
                                  .keychainService = {},
                                  .tokenFile = folder + QStringLiteral("/token")},
                     .serviceUrl = std::move(serviceUrl),
                     .logToStderr = false};
}

bool settingsLoaded(AppState &state)
{
    return QTest::qWaitFor([&] { return state.settings().loaded; }, 10000);
}

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Sorts its own copy, so the caller's order stays. {4, 1, 3} gives 3, {4, 1, 3, 2} gives 2.5, and
// an empty list gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval &t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_minflt);
}

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux reports this field in KiB.
    return double(u.ru_maxrss) / 1024.0;
}

double currentRssMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The second field counts resident pages: 25600 pages of 4096 bytes give 100 MiB.
    const auto parts = f.readAll().split(' ');
    return parts.size() > 1
               ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
               : 0;
}

double timeShellMs(const QString &command)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    // Waits without a time limit; a shell that fails to start and a non-zero exit both give -1.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

void figure(const QString &name, double value, int decimals)
{
    std::printf("%s: %.*f\n", qPrintable(name), decimals, value);
    std::fflush(stdout);
}

} // namespace bench
