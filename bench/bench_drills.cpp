// Drills: a crash at a random moment of an install over an earlier file of the same name
// must leave the whole earlier file or the whole new one, keep the earlier one recoverable
// when it was replaced, and leave no partial file in the Setups tree (the game lists every
// file there). The same for an uninstall: the file whole in place, or whole where it went.
// And for the import of a dropped file, which never replaces a file: afterwards the name
// holds nothing or the whole file, and nothing else in the tree is listed as a setup.
// usage: bench_drills [TRIALS [MODE]]                runs the trials (of MODE alone)
//        bench_drills child MODE HOME NEWFILE       one install, uninstall or import (the
//                                                   process the trials kill)
#include "bench_support.h"
#include "general/debug_log.h"
#include "logic/app_state.h"
#include "logic/local_manager.h"
#include "logic/setup_import.h"
#include "logic/setup_scan.h"
#include "logic/setup_trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <qcoro/qcorotask.h>

namespace {

const QString kSetups = QStringLiteral("/Documents/Assetto Corsa Competizione/Setups");
const QString kTarget = QStringLiteral("/ferrari_296_gt3/monza/Q.json");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A setup of `size` bytes that no other trial writes.
QByteArray content(int trial, char kind, int size)
{
    QByteArray out =
        QStringLiteral("{\n\t\"carName\": \"ferrari_296_gt3\",\n\t\"trial\": \"%1%2\",\n"
                       "\t\"pad\": \"")
            .arg(trial)
            .arg(kind)
            .toUtf8();
    while (out.size() < size - 4)
        out += char('a' + QRandomGenerator::global()->bounded(26));
    out += "\"\n}";
    return out;
}

QProcessEnvironment childEnvironment(const QString &home)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    return env;
}

// One install of NEWFILE's content over the target, or one uninstall's putting away of it.
int child(const QString &mode, const QString &home, const QString &newFile)
{
    bench::useHome(home);
    const DebugLog::Targets quietLog({}, false); // the figures alone on the terminal
    AppState state(bench::configIn(home + QStringLiteral("/config")));
    state.local().setSetupsFolder(home + kSetups + QLatin1Char('/'));
    const Setup setup(SetupFields{.name = QStringLiteral("Q.json"),
                                  .content = QString::fromUtf8(readAll(newFile)),
                                  .track = QStringLiteral("monza"),
                                  .id = QStringLiteral("drill")});
    // The parent times its kill from this line.
    std::fputs("start\n", stdout);
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    bool ok = false;
    if (mode == QStringLiteral("install")) {
        ok = bool(QCoro::waitFor(state.local().installSetup(setup)));
    } else if (mode == QStringLiteral("import")) {
        const SetupImport::Dropped dropped{newFile, QStringLiteral("Q.json"),
                                           QStringLiteral("ferrari_296_gt3"), readAll(newFile)};
        ok = SetupImport::copyInto(home + kSetups, dropped, QStringLiteral("monza")) ==
             SetupImport::Outcome::Copied;
    } else {
        QString error;
        ok = SetupTrash::putAway(home + kSetups + kTarget, &error).has_value();
    }
    std::printf("done %lld\n", qlonglong(t.nsecsElapsed() / 1000));
    std::fflush(stdout);
    return ok ? 0 : 1;
}

// Where an earlier file may be kept: the trash, or the program's own folder.
bool keptSomewhere(const QString &home, const QByteArray &bytes)
{
    for (const QString &root :
         {home + QStringLiteral("/.local/share/Trash/files"),
          home + QStringLiteral("/.local/share/bench_drills/Uninstalled setups")}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            if (file.size() == bytes.size() && readAll(file.filePath()) == bytes)
                return true;
        }
    }
    return false;
}

QStringList setupFiles(const QString &setups)
{
    QStringList out;
    QDirIterator it(setups, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(setups.size());
    return out;
}

// Runs one child doing MODE; kills it `killAfterUs` after it began (none when negative).
// Returns the step's own time in microseconds as the child reports it, or -1. `killed`: the
// kill came before the step had finished; `succeeded`: the step finished and said it worked.
double runChild(const QString &mode, const QString &home, const QString &newFile,
                qint64 killAfterUs, bool *killed, bool *succeeded = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(childEnvironment(home));
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("child"), mode, home, newFile});
    while (p.waitForReadyRead(10000) && !p.canReadLine()) {
    }
    if (p.readLine() != "start\n") {
        p.kill();
        p.waitForFinished();
        return -1.0;
    }
    if (killAfterUs >= 0) {
        if (killAfterUs > 0)
            QThread::usleep(quint64(killAfterUs));
        p.kill(); // SIGKILL
    }
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    const QByteArray done = p.readAll().trimmed();
    if (killed)
        *killed = !done.startsWith("done ");
    if (succeeded)
        *succeeded =
            done.startsWith("done ") && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return done.startsWith("done ") ? done.mid(5).toDouble() : -1.0;
}

// Runs `trials` installs (or uninstalls) of Q.json over an earlier file, each killed at a
// random moment; prints the figures; true when nothing was lost, torn or left behind.
bool drill(const QString &mode, int trials)
{
    const bool install = mode == QStringLiteral("install");
    QTemporaryDir dir;
    const QString home = dir.path();
    const QString setups = home + kSetups;
    const QString target = setups + kTarget;
    const QString newFile = home + QStringLiteral("/new.json");
    const auto run = [&](qint64 killAfterUs, bool *killed) {
        return runChild(mode, home, newFile, killAfterUs, killed);
    };

    // How long one step takes here: the kills land within 1.2 times that.
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        writeAll(target, content(-1 - i, 'o', 200000));
        writeAll(newFile, content(-1 - i, 'n', 250000));
        runs.push_back(run(-1, nullptr));
    }
    const double spanUs = std::max(bench::median(runs), 100.0) * 1.2;

    int lostOrTorn = 0, strays = 0, endedOld = 0, endedNew = 0, killedWhileRunning = 0;
    for (int trial = 0; trial < trials; ++trial) {
        auto *random = QRandomGenerator::global();
        const QByteArray before = content(trial, 'o', 1000 + random->bounded(400000));
        const QByteArray after = content(trial, 'n', 1000 + random->bounded(400000));
        if (!writeAll(target, before) || !writeAll(newFile, after)) {
            std::fprintf(stderr, "cannot write the trial's files\n");
            return false;
        }
        bool killed = false;
        run(qint64(random->bounded(spanUs)), &killed);
        killedWhileRunning += killed ? 1 : 0;

        // Install: the earlier file whole, or the new one whole with the earlier one kept.
        // Uninstall: the file whole where it was, or gone from there and kept whole.
        const bool present = QFileInfo::exists(target);
        const QByteArray now = readAll(target);
        if (present && now == before) {
            ++endedOld;
        } else if ((install ? present && now == after : !present) && keptSomewhere(home, before)) {
            ++endedNew;
        } else {
            ++lostOrTorn;
            std::fprintf(stderr, "%s trial %d: the target holds %lld bytes, not a whole file\n",
                         qPrintable(mode), trial, qlonglong(now.size()));
        }
        QStringList files = setupFiles(setups);
        files.removeAll(kTarget);
        if (!files.isEmpty()) {
            ++strays;
            std::fprintf(stderr, "%s trial %d: the Setups tree holds %s\n", qPrintable(mode), trial,
                         qPrintable(files.join(QStringLiteral(", "))));
            for (const QString &f : files)
                QFile::remove(setups + f);
        }
    }
    const QString kept = install ? QStringLiteral("new file") : QStringLiteral("file uninstalled");
    bench::figure(mode + QStringLiteral(" kill trials"), trials, 0);
    bench::figure(mode + QStringLiteral(" killed while running"), killedWhileRunning, 0);
    bench::figure(mode + QStringLiteral(" ended with the earlier file in place"), endedOld, 0);
    bench::figure(mode + QStringLiteral(" ended with the ") + kept +
                      QStringLiteral(", earlier one kept"),
                  endedNew, 0);
    bench::figure(mode + QStringLiteral(" lost or torn"), lostOrTorn, 0);
    bench::figure(mode + QStringLiteral(" strays in the Setups tree"), strays, 0);
    bench::figure(mode + QStringLiteral(" ms without a kill"), bench::median(runs) / 1000.0, 2);
    return lostOrTorn == 0 && strays == 0;
}

// Runs `trials` imports of a dropped file as Q.json into a track folder where no file of that
// name is, each killed at a random moment; prints the figures; true when the name afterwards
// held nothing or the whole file every time, and a scan never listed anything else.
bool importDrill(int trials)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    const QString setups = home + kSetups;
    const QString target = setups + kTarget;
    const QString newFile = home + QStringLiteral("/new.json");
    QDir().mkpath(QFileInfo(target).absolutePath());

    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        QFile::remove(target);
        writeAll(newFile, content(-1 - i, 'n', 250000));
        runs.push_back(runChild(QStringLiteral("import"), home, newFile, -1, nullptr));
    }
    const double spanUs = std::max(bench::median(runs), 100.0) * 1.2;

    int lostOrTorn = 0, strays = 0, endedWithout = 0, endedWhole = 0, killedWhileRunning = 0;
    int partialsLeft = 0;
    for (int trial = 0; trial < trials; ++trial) {
        auto *random = QRandomGenerator::global();
        const QByteArray dropped = content(trial, 'n', 1000 + random->bounded(400000));
        QFile::remove(target);
        if (!writeAll(newFile, dropped)) {
            std::fprintf(stderr, "cannot write the trial's file\n");
            return false;
        }
        bool killed = false;
        bool succeeded = false;
        runChild(QStringLiteral("import"), home, newFile, qint64(random->bounded(spanUs)), &killed,
                 &succeeded);
        killedWhileRunning += killed ? 1 : 0;

        // Nothing at the name (the import did not get there, and did not say it did), or the
        // whole file.
        const bool present = QFileInfo::exists(target);
        const QByteArray now = readAll(target);
        if (!present && !succeeded) {
            ++endedWithout;
        } else if (present && now == dropped) {
            ++endedWhole;
        } else {
            ++lostOrTorn;
            std::fprintf(stderr, "import trial %d: the target holds %lld of %lld bytes%s\n", trial,
                         qlonglong(now.size()), qlonglong(dropped.size()),
                         present ? "" : " (it said it had imported the file)");
        }
        // A scan lists the imported file alone; what a kill left behind is not listed.
        const ScanResult scanned = SetupScan::scan(setups);
        for (const auto &setup : *scanned.setups) {
            if (*setup->path == QDir::toNativeSeparators(target))
                continue;
            ++strays;
            std::fprintf(stderr, "import trial %d: a scan lists %s\n", trial,
                         qPrintable(*setup->path));
        }
        QStringList files = setupFiles(setups);
        files.removeAll(kTarget);
        partialsLeft += int(files.size());
        for (const QString &f : files)
            QFile::remove(setups + f);
    }
    bench::figure(QStringLiteral("import kill trials"), trials, 0);
    bench::figure(QStringLiteral("import killed while running"), killedWhileRunning, 0);
    bench::figure(QStringLiteral("import ended without the file"), endedWithout, 0);
    bench::figure(QStringLiteral("import ended with the whole file"), endedWhole, 0);
    bench::figure(QStringLiteral("import lost or torn"), lostOrTorn, 0);
    bench::figure(QStringLiteral("import strays listed by a scan"), strays, 0);
    bench::figure(QStringLiteral("import partial files left by a kill, not listed"), partialsLeft,
                  0);
    bench::figure(QStringLiteral("import ms without a kill"), bench::median(runs) / 1000.0, 2);
    return lostOrTorn == 0 && strays == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_drills"));
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QStringLiteral("child"))
        return child(args[2], args[3], args[4]);
    const int trials = args.size() > 1 ? args[1].toInt() : 100;
    const QString only = args.size() > 2 ? args[2] : QString();
    bool ok = true;
    if (only.isEmpty() || only == QStringLiteral("install"))
        ok = drill(QStringLiteral("install"), trials) && ok;
    if (only.isEmpty() || only == QStringLiteral("uninstall"))
        ok = drill(QStringLiteral("uninstall"), trials) && ok;
    if (only.isEmpty() || only == QStringLiteral("import"))
        ok = importDrill(trials) && ok;
    return ok ? 0 : 1;
}
