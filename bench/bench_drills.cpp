// Drills: a crash at a random moment of an install over an earlier file of the same name
// must leave the whole earlier file or the whole new one, keep the earlier one recoverable
// when it was replaced, and leave no partial file in the Setups tree (the game lists every
// file there).
// usage: bench_drills [TRIALS]                 runs the trials
//        bench_drills child HOME NEWFILE       one install (the process the trials kill)
#include "bench_support.h"
#include "general/debug_log.h"
#include "logic/app_state.h"
#include "logic/local_manager.h"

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
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.remove("XDG_CONFIG_HOME");
    return env;
}

int child(const QString &home, const QString &newFile)
{
    bench::useHome(home);
    DebugLog::setStderrEnabled(false);
    AppState state(bench::configIn(home + "/config"));
    state.local.setupsFolder = home + kSetups + '/';
    const Setup setup(SetupFields{.name = "Q.json",
                                  .content = QString::fromUtf8(readAll(newFile)),
                                  .track = "monza",
                                  .id = "drill"});
    // The parent times its kill from this line.
    std::fputs("start\n", stdout);
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    const bool ok = bool(QCoro::waitFor(LocalManager().installSetup(setup)));
    std::printf("done %lld\n", qlonglong(t.nsecsElapsed() / 1000));
    std::fflush(stdout);
    return ok ? 0 : 1;
}

// Where an earlier file may be kept: the trash, or the program's own folder.
bool keptSomewhere(const QString &home, const QByteArray &bytes)
{
    for (const QString &root : {home + "/.local/share/Trash/files",
                                home + "/.local/share/bench_drills/Uninstalled setups"}) {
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("bench_drills");
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "child")
        return child(args[2], args[3]);
    const int trials = args.size() > 1 ? args[1].toInt() : 100;

    QTemporaryDir dir;
    const QString home = dir.path();
    const QString setups = home + kSetups;
    const QString target = setups + kTarget;
    const QString newFile = home + "/new.json";
    // Runs one install; kills it `killAfterUs` after it began (none when negative). Returns
    // the install's own time in microseconds as the child reports it, or -1.
    auto run = [&](qint64 killAfterUs, bool *killed) {
        QProcess p;
        p.setProcessEnvironment(childEnvironment(home));
        p.start(QCoreApplication::applicationFilePath(), {"child", home, newFile});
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
        if (killed) // before the install had finished
            *killed = !done.startsWith("done ");
        return done.startsWith("done ") ? done.mid(5).toDouble() : -1.0;
    };

    // How long one install takes here: the kills land within 1.2 times that.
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
            return 1;
        }
        bool killed = false;
        run(qint64(random->bounded(spanUs)), &killed);
        killedWhileRunning += killed ? 1 : 0;

        const QByteArray now = readAll(target);
        if (now == before) {
            ++endedOld;
        } else if (now == after && keptSomewhere(home, before)) {
            ++endedNew;
        } else {
            ++lostOrTorn;
            std::fprintf(stderr, "trial %d: the target holds %lld bytes, neither whole file\n",
                         trial, qlonglong(now.size()));
        }
        const QStringList files = setupFiles(setups);
        if (files != QStringList{kTarget}) {
            ++strays;
            std::fprintf(stderr, "trial %d: the Setups tree holds %s\n", trial,
                         qPrintable(files.join(", ")));
            for (const QString &f : files)
                if (f != kTarget)
                    QFile::remove(setups + f);
        }
    }
    bench::figure("install kill trials", trials, 0);
    bench::figure("install killed while running", killedWhileRunning, 0);
    bench::figure("install ended with the earlier file", endedOld, 0);
    bench::figure("install ended with the new file, earlier one kept", endedNew, 0);
    bench::figure("install lost or torn", lostOrTorn, 0);
    bench::figure("install strays in the Setups tree", strays, 0);
    bench::figure("install ms without a kill", bench::median(runs) / 1000.0, 2);
    return lostOrTorn == 0 && strays == 0 ? 0 : 1;
}
