// The MoTeC watch and upload.
//   bench_motec tick HOME [RUNS]   a tick without a change against a bare listing of the
//                                  same folder (HOME holds the game's MoTeC folder)
//   bench_motec upload SERVER MB   the peak memory growth while one log of MB megabytes is
//                                  uploaded to a reference service started on 127.0.0.1
#include "bench_support.h"
#include "general/debug_log.h"
#include "general/json_value.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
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
        uploads.append(JsonObject{
            {"owner_id", "-1"}, {"filename", local.motecLogs()->at(i)->name}, {"setup_id", "s"}});
    local.setMotecOnlineCache(uploads);

    std::vector<double> ticks, listings;
    for (int i = 0; i < runs; ++i) {
        ticks.push_back(bench::timeMs([&] { QCoro::waitFor(local.updateMotec()); }));
        listings.push_back(bench::timeMs([&] { (void)QDir(folder).entryList(); }));
    }
    bench::figure("motec logs", double(logs), 0);
    bench::figure("tick ms", bench::median(ticks), 3);
    bench::figure("listing ms", bench::median(listings), 3);
    bench::figure("tick/listing", bench::median(ticks) / bench::median(listings));
    return 0;
}

int upload(const QString &server, int megabytes)
{
    QTemporaryDir dir;
    QProcess service;
    service.start(server, {"--listen", "127.0.0.1:0", "--data", dir.path() + "/service",
                           "--max-upload-bytes", QString::number(qint64(megabytes + 16) << 20)});
    if (!service.waitForReadyRead(10000))
        return 1;
    const QString url = QString::fromUtf8(service.readLine()).trimmed().section(' ', -1);

    // The log, written in pieces so that making it costs no memory here.
    const QString path = dir.path() + "/Spa-bmw_m4_gt3-5-2024.09.10-18.59.58.ld";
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
    QCoro::waitFor(state.access().createAccount("bench", "bench-password"));
    QCoro::waitFor(state.access().tryLogin("bench", "bench-password"));

    const auto log = Motec_log::fromPath(path);
    const Setup setup(SetupFields{.name = "a.json",
                                  .content = "{\"carName\": \"bmw_m4_gt3\"}",
                                  .track = "Spa",
                                  .id = "bench-setup"});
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
    bench::figure("upload MB", megabytes, 0);
    bench::figure("upload ms", ms, 0);
    bench::figure("upload rss before MB", before, 1);
    bench::figure("upload rss growth MB", bench::peakRssMb() - before, 1);
    service.terminate();
    service.waitForFinished();
    return sent == total ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const DebugLog::Targets quietLog({}, false); // the figures alone on the terminal
    const QString mode = argc > 1 ? argv[1] : "";
    if (mode == "tick" && argc > 2)
        return tick(QString::fromLocal8Bit(argv[2]), argc > 3 ? std::atoi(argv[3]) : 15);
    if (mode == "upload" && argc > 3)
        return upload(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: bench_motec tick HOME [RUNS] | upload SERVER MB\n");
    return 2;
}
