// Finding the game's folders and scanning the setup files, on real temporary folders.
#include "log_capture.h"
#include "logic/local_manager.h"
#include "setup_helpers.h"
#include "temp_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

namespace {

// Detected folders end with this separator, so the expected paths below add it.
const QString S = QDir::separator();

// The manager gives paths with the platform's separators, while the tests write them with slashes.
QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// The smallest text that the tests need as a setup: the car name is what getCarString is expected
// to give back. The name goes in unescaped, so it must hold no quotes or backslashes.
QByteArray setupText(const QString &car)
{
    return QStringLiteral("{\n\t\"carName\": \"%1\",\n\t\"trackBopType\": 3\n}").arg(car).toUtf8();
}

// Gives null when no listed setup has this path, so callers check before they use it. Slashes are
// converted before comparing.
SetupPtr byPath(TempHome &home, const QString &path)
{
    for (const auto &s : home.local().localSetups())
        if (s->path == native(path))
            return s;
    return nullptr;
}

} // namespace

// Each test has a TempHome of its own, so folders and saved settings do not carry over from one to
// the next.
class TestLocalManager : public QObject {
    Q_OBJECT
private slots:
    void firstStartDetectsAndSaves()
    {
        TempHome home;
        home.writeFile(
            QStringLiteral("Documents/Assetto Corsa Competizione/Setups/bmw_m4_gt3/Spa/DRY Q.json"),
            setupText(QStringLiteral("bmw_m4_gt3")));
        // The MoTeC folder exists but stays empty.
        QDir().mkpath(home.motecFolder());
        // The capture starts before init, so that the full list of its lines can be compared
        // below.
        LogCapture log;
        QVERIFY(await(home.local().init()));

        const QString expected = native(home.setupsFolder()) + S;
        LocalManager &local = home.local();
        QCOMPARE(*local.setupsFolder(), expected);
        QVERIFY(local.setupsFolderFound());
        // The detected folder is saved exactly as the manager uses it, with the separator at its
        // end.
        QCOMPARE(home.settings().getSetting(QStringLiteral("setup_path")).value.toString(),
                 expected);
        QCOMPARE(*local.motecFolder(), native(home.motecFolder()) + S);
        // The whole list is compared, so both the wording and the order count: saving the path,
        // the setups folder, the MoTeC folder and its first check, then the result of the scan. A
        // further line logged by init would fail this test.
        QCOMPARE(log.lines(),
                 QStringList({QStringLiteral("set setup_path to ") + expected,
                              QStringLiteral(
                                  "Successfully detected ACC Setups folder, loading setups... - ") +
                                  expected,
                              QStringLiteral("Successfully detected Motec folder - ") +
                                  native(home.motecFolder()) + S,
                              QStringLiteral("NEW MOTEC FILE DETECTED!"),
                              QStringLiteral("found 0 uploaded motec-logs"),
                              QStringLiteral("found 1 local setups.")}));

        // The next start takes the saved folder and does not save it again.
        home.restart();
        // Without this, the lines of the first start would still be there and the checks for
        // missing lines would fail.
        log.clear();
        QVERIFY(await(home.local().init()));
        QVERIFY(log.has(QStringLiteral("Using saved ACC Setups folder, loading setups... - ") +
                        expected));
        QVERIFY(log.startingWith(QStringLiteral("set setup_path")).isEmpty());
        QVERIFY(log.startingWith(QStringLiteral("Successfully detected ACC")).isEmpty());
        QCOMPARE(home.local().localSetups().size(), 1);
    }

    void gameMissing_data()
    {
        QTest::addColumn<QString>("gameEntry"); // "" none, "file": a file of that name
        QTest::newRow("no game folder") << "";
        QTest::newRow("game entry is a file") << "file";
    }
    void gameMissing()
    {
        QFETCH(QString, gameEntry);
        TempHome home;
        // The Documents folder exists, so what is missing is the game's folder in it.
        QDir().mkpath(home.documents());
        if (gameEntry == QStringLiteral("file"))
            home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione"), "not a folder");
        LogCapture log;
        QVERIFY(!await(home.local().init()));
        // A single line: init stops here and reports neither a MoTeC folder nor a count of setups.
        QCOMPARE(log.lines(), QStringList({QStringLiteral(
                                  "Could not detect ACC Setups folder, cannot load setups")}));
        // No list at all means that nothing was scanned. A scan that finds no setups gives an
        // empty list instead, as the next test shows.
        QVERIFY(!home.local().scannedSetups());
        QVERIFY(!home.local().setupsFolderFound());
        QVERIFY(!home.local().isWatching());
        // A failed detection must leave the setting empty, so that no wrong folder is taken as
        // saved at the next start.
        QCOMPARE(home.settings().getSetting(QStringLiteral("setup_path")).value.toString(),
                 QString());
    }

    void missingSetupsFolderIsCreated()
    {
        TempHome home;
        // mkpath makes the parent folders as well, but nothing here makes the Setups folder: init
        // has to do that.
        QDir().mkpath(home.motecFolder());
        LogCapture log;
        QVERIFY(await(home.local().init()));
        QVERIFY(QFileInfo(home.setupsFolder()).isDir());
        QVERIFY(log.has(QStringLiteral("found 0 local setups.")));
        QVERIFY(home.local().scannedSetups());
        // The list is there and empty, which tells this case from one where no scan took place.
        QVERIFY(home.local().scannedSetups()->isEmpty());
    }

    void noMotecFolderStillScans()
    {
        TempHome home;
        home.writeFile(
            QStringLiteral("Documents/Assetto Corsa Competizione/Setups/audi_r8_lms/monza/a.json"),
            setupText(QStringLiteral("audi_r8_lms")));
        LogCapture log;
        // A missing MoTeC folder does not make init fail: the setups are scanned all the same, and
        // just the watching is left out.
        QVERIFY(await(home.local().init()));
        QVERIFY(log.has(QStringLiteral("Could not detect Motec folder, cannot load Motec data")));
        QVERIFY(!home.local().motecFolder());
        QVERIFY(!home.local().isWatching());
        QCOMPARE(home.local().localSetups().size(), 1);
    }

    void savedFolderOutsideDocuments()
    {
        TempHome home;
        home.writeFile(QStringLiteral("elsewhere/Setups/audi_r8_lms/monza/a.json"),
                       setupText(QStringLiteral("audi_r8_lms")));
        // The MoTeC folder is looked for beside the saved Setups folder, not below Documents.
        QDir().mkpath(home.path() + QStringLiteral("/elsewhere/MoTeC"));
        // Without a trailing separator, exactly as a user would type it.
        const QString saved = native(home.path() + QStringLiteral("/elsewhere/Setups"));
        home.settings().updateSetting(QStringLiteral("setup_path"), saved);
        LogCapture log;
        QVERIFY(await(home.local().init()));
        // The saved path is used as it was typed, with no separator added, while the MoTeC folder
        // derived from it does end with one.
        QCOMPARE(*home.local().setupsFolder(), saved);
        QCOMPARE(*home.local().motecFolder(),
                 native(home.path() + QStringLiteral("/elsewhere/MoTeC")) + S);
        // A folder that came from the settings is not written back to them.
        QVERIFY(log.startingWith(QStringLiteral("set setup_path")).isEmpty());
        QCOMPARE(home.local().localSetups().size(), 1);
    }

    void changedPathTakesEffectAtNextRun()
    {
        TempHome home;
        home.writeFile(
            QStringLiteral("Documents/Assetto Corsa Competizione/Setups/a/monza/one.json"),
            setupText(QStringLiteral("a")));
        // The file names differ between the two folders, so the name alone tells which folder was
        // scanned.
        home.writeFile(QStringLiteral("other/Setups/b/spa/two.json"),
                       setupText(QStringLiteral("b")));
        // The first run detects the folder below Documents, and that is the one in use from here
        // on.
        QVERIFY(await(home.local().init()));
        QCOMPARE(namesOf(home.local().localSetups()), QStringList({QStringLiteral("one.json")}));

        // A saved folder that does not exist keeps the folder in use, without detection.
        home.settings().updateSetting(QStringLiteral("setup_path"),
                                      home.path() + QStringLiteral("/nowhere"));
        LogCapture log;
        // The run still succeeds, with the folder it already had.
        QVERIFY(await(home.local().init()));
        QCOMPARE(namesOf(home.local().localSetups()), QStringList({QStringLiteral("one.json")}));
        QVERIFY(log.startingWith(QStringLiteral("Successfully detected ACC")).isEmpty());

        home.settings().updateSetting(QStringLiteral("setup_path"),
                                      home.path() + QStringLiteral("/other/Setups"));
        // Changing the setting does nothing by itself: the old list stays until init runs again.
        QCOMPARE(namesOf(home.local().localSetups()), QStringList({QStringLiteral("one.json")}));
        QVERIFY(await(home.local().init()));
        QCOMPARE(namesOf(home.local().localSetups()), QStringList({QStringLiteral("two.json")}));
    }

    // The scan expects car folder, track folder and setup file, one level each. This tree has an
    // entry of a wrong kind at each level, and the checks fix which entries are listed, which are
    // skipped with a log line and which are passed over in silence.
    void scanRules()
    {
        TempHome home;
        const QString base = QStringLiteral("Documents/Assetto Corsa Competizione/Setups/");
        home.writeFile(base + QStringLiteral("x.json"), "{}"); // stray file
        // The dot in the folder's own name keeps all of it out, so hidden.json must not turn up in
        // the list.
        home.writeFile(base + QStringLiteral("v1.2/spa/hidden.json"),
                       setupText(QStringLiteral("v"))); // car name with "."
        home.writeFile(base + QStringLiteral("README"), "a file where a car folder belongs");
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/loose.json"),
                       setupText(QStringLiteral("bmw_m4_gt3"))); // file at track level
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/Spa/DRY Q.json"),
                       setupText(QStringLiteral("bmw_m4_gt3")));
        // Neither the name nor the content looks like a setup, yet a file in a track folder is
        // listed whatever its ending.
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/Spa/notes"),
                       "keep the wing at 2"); // no ending
        // A cloned setup repository's bookkeeping: hidden, never a setup nor a track.
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/Spa/.gitkeep"), "");
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/Spa/.DS_Store"), "Bud1");
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/.gitkeep"), "");
        // If hidden folders were scanned, .git would pass for a track and config for a setup in
        // it.
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/.git/config"), "[core]");
        // The folder stands where a setup file belongs. It is reported once, and old.json inside
        // it is not listed.
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/Spa/v1.9.8/old.json"),
                       setupText(QStringLiteral("bmw_m4_gt3")));
        // The text ends in the middle of an object. The file is still listed, with its car
        // unknown.
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/Spa/broken.json"), "{\"carName\": ");
        // One byte over the limit, so it is the size that keeps this file out.
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/Spa/huge.json"),
                       QByteArray(int(LocalManager::kMaxSetupBytes) + 1, ' '));
        // The target gone.json does not exist, so the link can be seen in the folder but not read.
        QFile::link(home.path() + QStringLiteral("/gone.json"),
                    home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/Spa/dangling.json"));
        LogCapture log;
        QVERIFY(await(home.local().init()));

        // The order ignores case: by plain character codes the capital D would come before the
        // small b.
        QCOMPARE(namesOf(home.local().localSetups()),
                 QStringList({QStringLiteral("broken.json"), QStringLiteral("DRY Q.json"),
                              QStringLiteral("notes")}));
        const QString spa = native(home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/Spa/"));
        QVERIFY(log.has(QStringLiteral("skipped ") +
                        native(home.setupsFolder() + QStringLiteral("/README")) +
                        QStringLiteral(": a file where a car folder belongs")));
        QVERIFY(log.has(QStringLiteral("skipped ") +
                        native(home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/loose.json")) +
                        QStringLiteral(": a file where a track folder belongs")));
        QVERIFY(log.has(QStringLiteral("skipped ") + spa +
                        QStringLiteral("v1.9.8: a folder where a setup file belongs")));
        QVERIFY(log.has(QStringLiteral("skipped ") + spa +
                        QStringLiteral("huge.json: larger than a setup file can be")));
        // The reason after the name is left open, and exactly one line must begin this way.
        QCOMPARE(
            log.startingWith(QStringLiteral("skipped ") + spa + QStringLiteral("dangling.json: "))
                .size(),
            1);
        QVERIFY(log.has(QStringLiteral("found 3 local setups.")));
        // Looks in each line for a path part that begins with a dot, so hidden entries must not
        // even be reported as skipped. The lines hold full paths, so this also needs a temporary
        // home that has no such part in its own path. The dots inside v1.9.8 do not match, as no
        // separator comes right before them.
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QStringLiteral("/.")) && !line.contains(QStringLiteral("\\.")),
                     qPrintable(line));

        const auto notes =
            byPath(home, home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/Spa/notes"));
        QVERIFY(notes);
        // A question mark stands for a car that could not be read from the content.
        QCOMPARE(notes->getCarString(), QStringLiteral("?"));
        // The track comes from the folder, so it is known even when the content is no setup.
        QCOMPARE(notes->track, QStringLiteral("Spa"));
        QCOMPARE(byPath(home, home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/Spa/broken.json"))
                     ->getCarString(),
                 QStringLiteral("?"));
    }

    void carFolderBelowADottedHomeIsScanned()
    {
        TempHome home;
        // The dot is in a folder above Setups. The rule against dots is for the car folder's own
        // name, and applying it to the full path would hide each car here.
        const QString game = home.path() + QStringLiteral("/first.last/Assetto Corsa Competizione");
        QDir().mkpath(game + QStringLiteral("/Setups/porsche_935/monza"));
        QFile f(game + QStringLiteral("/Setups/porsche_935/monza/a.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(setupText(QStringLiteral("porsche_935")));
        // Closed before init, so that the scan finds the whole text on disk.
        f.close();
        home.settings().updateSetting(QStringLiteral("setup_path"),
                                      game + QStringLiteral("/Setups"));
        QVERIFY(await(home.local().init()));
        QCOMPARE(namesOf(home.local().localSetups()), QStringList({QStringLiteral("a.json")}));
    }

    void identifiersAndOrder()
    {
        TempHome home;
        const QString base = QStringLiteral("Documents/Assetto Corsa Competizione/Setups/");
        // All six files have the same content, so an id can differ through the file name or a
        // folder alone.
        const QByteArray c = setupText(QStringLiteral("bmw_m4_gt3"));
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/monza/same.json"), c);
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/spa/same.json"), c);
        home.writeFile(base + QStringLiteral("BMW M4/monza/same.json"), c);
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/monza/Beta.json"), c);
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/monza/alpha.json"), c);
        home.writeFile(base + QStringLiteral("bmw_m4_gt3/monza/_z.json"), c);
        QVERIFY(await(home.local().init()));

        const auto list = home.local().localSetups();
        QStringList lower;
        for (const auto &s : list)
            lower << s->name.toLower();
        // The names are put in lower case after the list is fetched, so its order is still tested.
        // The underscore comes before the small letters but after the capitals, so finding it
        // first shows that names are compared in lower case, not upper.
        QCOMPARE(lower, QStringList({QStringLiteral("_z.json"), QStringLiteral("alpha.json"),
                                     QStringLiteral("beta.json"), QStringLiteral("same.json"),
                                     QStringLiteral("same.json"), QStringLiteral("same.json")}));
        const auto monza =
            byPath(home, home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/monza/same.json"));
        const auto spa =
            byPath(home, home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/spa/same.json"));
        const auto other =
            byPath(home, home.setupsFolder() + QStringLiteral("/BMW M4/monza/same.json"));
        QVERIFY(monza && spa && other);
        // The same name and content on another track give another id.
        QVERIFY(monza->id != spa->id);
        // The car folder has no part in the id, so two listed files can share one. Where one
        // certain file is meant, the path has to be used.
        QCOMPARE(monza->id, other->id);
        QCOMPARE(monza->id, Setup::localId(QStringLiteral("same.json"), QString::fromUtf8(c),
                                           QStringLiteral("monza")));
    }

    void realFilesAndGeneratedTree()
    {
        TempHome home;
        const QString fixtures =
            QStringLiteral(TUNESHELF_FIXTURES_DIR) + QStringLiteral("/acc-setups/Setups");
        QDirIterator it(fixtures, QDir::Files, QDirIterator::Subdirectories);
        // A QMap keeps its keys sorted, which lets the key lists be compared directly further
        // down.
        QMap<QString, QByteArray> real; // by path below the Setups folder
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Cuts off the fixtures folder and the slash after it: with a folder path of 30
            // characters, the key starts at character 31.
            real[path.mid(fixtures.size() + 1)] = f.readAll();
        }
        // The generator writes first: some of its names are the real files' names.
        const auto generated = home.generate({.setups = 150, .motecPairs = 3});
        // Where a name occurs in both sets, the real file replaces the generated one.
        for (auto at = real.cbegin(); at != real.cend(); ++at)
            home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/Setups/") +
                               at.key(),
                           at.value());
        QVERIFY(await(home.local().init()));

        // Every file in a track folder is listed (the extra level and the stray file are
        // not), and each real file keeps its content byte for byte.
        QSet<QString> paths(real.keyBegin(), real.keyEnd());
        // The set counts a path once even if a real and a generated file share it, just as there
        // is one file on disk.
        for (const auto &f : generated.files)
            paths.insert(QString::fromStdString(f.folder + "/" + f.track + "/" + f.name));
        QCOMPARE(home.local().localSetups().size(), paths.size());
        const QMap<QString, QString> cars = {
            {QStringLiteral("bmw_m4_gt3/Spa/DRY Q.json"), QStringLiteral("bmw_m4_gt3")},
            {QStringLiteral("ferrari_296_gt3/Spa/FRI3_296_SPA_Q_20_25_v1.10.2.json"),
             QStringLiteral("ferrari_296_gt3")},
            {QStringLiteral("porsche_992_gt3_r/nurburgring_24h/16c16c.json"),
             QStringLiteral("porsche_992_gt3_r")}};
        // The fixtures folder must hold exactly these three files. Whoever adds one there has to
        // add its car here too.
        QCOMPARE(real.keys(), cars.keys());
        for (auto at = cars.cbegin(); at != cars.cend(); ++at) {
            const auto s = byPath(home, home.setupsFolder() + QStringLiteral("/") + at.key());
            QVERIFY(s);
            // Turning the text back into UTF-8 must give the file's exact bytes, so reading may
            // not change line ends or characters.
            QCOMPARE(s->content.toUtf8(), real[at.key()]);
            QCOMPARE(s->getCarString(), at.value());
        }
        for (const auto &f : generated.files) {
            const QString relative =
                QString::fromStdString(f.folder + "/" + f.track + "/" + f.name);
            // Here the real file took the generated one's place, and the loop above has checked
            // it.
            if (real.contains(relative))
                continue;
            const auto s = byPath(home, home.setupsFolder() + QStringLiteral("/") + relative);
            QVERIFY2(s, f.name.c_str());
            // The generator leaves the car empty for files that name none, and those must show the
            // question mark.
            QCOMPARE(s->getCarString(),
                     f.car.empty() ? QStringLiteral("?") : QString::fromStdString(f.car));
        }
    }

    void overlappingRunsLandInTheOrderTheyStarted()
    {
        // A reload may start while an earlier run still scans. The list of the run that
        // started last stays, also when the earlier run's scan ends after it: here the
        // earlier scan is held at a track folder until the later run has landed.
        TempHome home;
        home.writeFile(
            QStringLiteral("Documents/Assetto Corsa Competizione/Setups/porsche_935/spa/old.json"),
            setupText(QStringLiteral("porsche_935")));
        home.writeFile(QStringLiteral("other/porsche_935/monza/only.json"),
                       setupText(QStringLiteral("porsche_935")));
        const QString heldAt = native(home.setupsFolder() + QStringLiteral("/porsche_935/spa"));
        // The first semaphore tells the test that the earlier scan has come to the track folder,
        // the second holds the scan there.
        QSemaphore reached, gate;
        // The hook acts on this one folder, so the later run, which scans another tree, passes
        // without waiting.
        SetupScan::setTrackFolderHook([&](const QString &folder) {
            if (folder == heldAt) {
                reached.release();
                gate.acquire();
            }
        });
        // Also when a check fails: the held scan holds a thread.
        const auto atExit = qScopeGuard([&] {
            // Many permits at once, so that a scan still waiting gets through. The guard is
            // declared after the semaphores and so runs before they are destroyed, and it takes
            // away the hook that refers to them.
            gate.release(100);
            SetupScan::setTrackFolderHook({});
        });

        // The task is kept without waiting for it, so that a second run can start while this one
        // scans.
        auto earlier = home.local().init();
        // This blocks the test's thread without running its event loop, so the scan has to reach
        // the folder on another thread. After ten seconds the test fails instead of hanging.
        QVERIFY(reached.tryAcquire(1, 10000));
        // This folder holds the car folders directly. A saved path is used as the setups folder
        // whatever its name.
        home.settings().updateSetting(QStringLiteral("setup_path"),
                                      home.path() + QStringLiteral("/other"));
        QVERIFY(await(home.local().init()));
        QCOMPARE(namesOf(home.local().localSetups()), QStringList({QStringLiteral("only.json")}));
        gate.release();
        // The earlier run still ends with success although its list is not the one kept.
        QVERIFY(await(std::move(earlier)));
        QCOMPARE(namesOf(home.local().localSetups()), QStringList({QStringLiteral("only.json")}));
    }

    void overlappingScansFinishWithOnePoolThread()
    {
        // Scans that overlap while the global pool has a single thread, taken by one of
        // them: each still reads every folder and lands.
        TempHome home;
        // Four tracks below one car, with one file each, so a folder left unread would show in the
        // final count.
        for (const QString &track : {QStringLiteral("spa"), QStringLiteral("monza"),
                                     QStringLiteral("imola"), QStringLiteral("zolder")})
            home.writeFile(
                QStringLiteral("Documents/Assetto Corsa Competizione/Setups/porsche_935/") + track +
                    QStringLiteral("/a.json"),
                setupText(QStringLiteral("porsche_935")));
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        // The global pool is shared by the whole process, so its size is put back even when a
        // check fails.
        const auto restorePool = qScopeGuard([&] { pool->setMaxThreadCount(threads); });

        std::vector<QCoro::Task<bool>> runs;
        // All four runs are started before the first is waited for, which makes them overlap.
        for (int i = 0; i < 4; ++i)
            runs.push_back(home.local().init());
        // A task can be moved but not copied, so each is handed over to await.
        for (auto &run : runs)
            QVERIFY(await(std::move(run)));
        // Each run replaces the list and does not add to it: four files, not sixteen.
        QCOMPARE(home.local().localSetups().size(), 4);
    }

    void watchTimerStartsOnce()
    {
        TempHome home;
        QDir().mkpath(home.setupsFolder());
        QDir().mkpath(home.motecFolder());
        // An empty MoTeC folder counts as a change at every tick, so every tick tells.
        int ticks = 0;
        QObject::connect(&home.local(), &LocalManager::motecLogsChanged, [&] { ++ticks; });
        QVERIFY(await(home.local().init()));
        const QTimer *first = home.local().watchTimer();
        QVERIFY(first && first->isActive());
        // One second between ticks.
        QCOMPARE(first->interval(), 1000);
        QCOMPARE(ticks, 1); // the first tick runs inside init
        QVERIFY(await(home.local().init()));
        // The second init finds the timer running and keeps it. A second timer would double the
        // ticks.
        QCOMPARE(home.local().watchTimer(), first);
        // The second init made a tick of its own, just like the first, without waiting for the
        // timer.
        QCOMPARE(ticks, 2);
        // Two more ticks must come from the timer itself. They take about two seconds, so the
        // limit of five leaves room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 4, 5000);
    }
};

QTEST_GUILESS_MAIN(TestLocalManager)
#include "test_local_manager.moc"
