// Installing and uninstalling setup files.
#include "log_capture.h"
#include "logic/local_manager.h"
#include "temp_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// Log lines show native paths, while the paths given to Qt's file classes use '/'.
const QString S = QDir::separator();
// The car folder of an installed file comes from "carName" in this text; the record has no
// separate field for it here.
const QString kContent =
    QStringLiteral("{\n\t\"carName\": \"ferrari_296_gt3\",\n\t\"trackBopType\": 3\n}");

// A setup as the service would deliver it: it has an id and an owner but no path. The id returns
// in the log lines that the tests compare.
SetupPtr market(QString name = QStringLiteral("league race.json"),
                QString track = QStringLiteral("monza"), QString content = kContent)
{
    return std::make_shared<Setup>(SetupFields{.name = std::move(name),
                                               .content = std::move(content),
                                               .track = std::move(track),
                                               .id = QStringLiteral("svc-42"),
                                               .username = QStringLiteral("bob"),
                                               .borrowingPolicy = QStringLiteral("everyone")});
}

QByteArray read(const QString &path)
{
    QFile f(path);
    // The marker keeps a missing file apart from an empty one and shows up readably in a failed
    // comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file below `root`, relative to it.
QStringList files(const QString &root)
{
    QStringList out;
    // Hidden files count too, so a leftover partial file with a leading dot is noticed. A root
    // that does not exist gives an empty list.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(root.size());
    // The iterator promises no order, so sorting is what makes two lists comparable.
    out.sort();
    return out;
}

// A home with the game's folders, scanned once.
void prepare(TempHome &home)
{
    // The folders must exist before init() scans them. Files that a test wants in the first scan
    // have to be written before this call.
    QDir().mkpath(home.setupsFolder());
    QDir().mkpath(home.motecFolder());
    QVERIFY(await(home.local().init()));
}

} // namespace

// Installs, uninstalls and restores files through LocalManager, and checks the files on disk, the
// returned result and the log. Each case has its own TempHome. The usual order is to write the
// files, block the trash if wanted, call prepare(), and only then start a LogCapture, which keeps
// the output of the first scan out of the compared lines.
class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void installCreatesFoldersAndIsFoundByTheScan()
    {
        TempHome home;
        prepare(home);
        LogCapture log;
        const auto setup = market();
        QVERIFY(await(home.local().installSetup(*setup)));

        const QString folder = native(home.setupsFolder()) + S + QStringLiteral("ferrari_296_gt3") +
                               S + QStringLiteral("monza");
        QCOMPARE(
            read(home.setupsFolder() + QStringLiteral("/ferrari_296_gt3/monza/league race.json")),
            kContent.toUtf8());
        // The whole log is compared, so an additional line would fail here as well.
        QCOMPARE(log.lines(),
                 QStringList({QStringLiteral("[install] svc-42"),
                              folder + S + QStringLiteral("league race.json created")}));

        // The file read back from disk must equal the service's record, although that record has
        // an id and owner of its own; uninstall() needs such an equal local file.
        QVERIFY(await(home.local().init()));
        const auto local = home.local().localSetups();
        QCOMPARE(local.size(), 1);
        QVERIFY(local[0]->equals(*setup));
    }

    void installOverADifferentFileKeepsTheEarlierOne_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::newRow("to the trash") << true;
        QTest::newRow("no trash: the program's folder") << false;
    }
    void installOverADifferentFileKeepsTheEarlierOne()
    {
        QFETCH(bool, trash);
        TempHome home;
        const QString rel = QStringLiteral("/ferrari_296_gt3/monza/league race.json");
        // The file has the path the install will choose but other content, so the install has to
        // replace it.
        home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/Setups") + rel,
                       "my own work");
        if (!trash)
            blockTrash(home);
        prepare(home);
        LogCapture log;
        const InstallResult result = await(home.local().installSetup(*market()));
        QVERIFY(result);
        QVERIFY(!result.unchanged);
        QCOMPARE(read(home.setupsFolder() + rel), kContent.toUtf8());
        // Nothing else in the Setups tree: no second copy, no partial file.
        QCOMPARE(files(home.setupsFolder()), QStringList({rel}));

        // The result names the place where the replaced file went, and its old bytes must be
        // readable there.
        QVERIFY(result.earlier);
        QCOMPARE(result.earlier->inTrash, trash);
        QCOMPARE(read(result.earlier->keptAt), QByteArray("my own work"));
        // The trash keeps its files side by side in "files", while the program's own folder
        // repeats the car and track folders.
        const QString keptUnder = trash ? home.trashFolder() + QStringLiteral("/files/")
                                        : home.dataHome() +
                                              QStringLiteral("/test_install/Uninstalled setups") +
                                              QStringLiteral("/ferrari_296_gt3/monza/");
        QCOMPARE(result.earlier->keptAt, keptUnder + QStringLiteral("league race.json"));
        // A file in the trash also has a note in "info", named after it with ".trashinfo" added.
        // Without a trash the log has to say so.
        if (trash)
            QVERIFY(QFile::exists(home.trashFolder() +
                                  QStringLiteral("/info/league race.json.trashinfo")));
        else
            QVERIFY(!log.startingWith(QStringLiteral("no trash for ")).isEmpty());
    }

    void installOverTheSameContentChangesNothing()
    {
        TempHome home;
        const QString rel = QStringLiteral("/ferrari_296_gt3/monza/league race.json");
        home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/Setups") + rel,
                       kContent.toUtf8());
        prepare(home);
        const QString path = home.setupsFolder() + rel;
        const auto before = QFileInfo(path).lastModified();
        // Lets the clock move on, so that a rewrite of the same bytes would show as a later
        // modification time.
        QTest::qWait(20);
        const InstallResult result = await(home.local().installSetup(*market()));
        QVERIFY(result);
        QVERIFY(result.unchanged);
        QVERIFY(!result.earlier);
        QCOMPARE(QFileInfo(path).lastModified(), before);
        // With equal content nothing is replaced, so nothing may have been moved to the trash
        // either.
        QCOMPARE(files(home.trashFolder()), QStringList());
        QCOMPARE(files(home.setupsFolder()), QStringList({rel}));
    }

    void savedAndDetectedFolderGiveTheSamePath()
    {
        TempHome home;
        prepare(home); // detected: ends with a separator
        LogCapture detected;
        QVERIFY(await(home.local().installSetup(*market())));

        // The new state works on the same folders, so the file of the first install is still
        // there.
        home.restart();
        home.settings().updateSetting(QStringLiteral("setup_path"),
                                      native(home.setupsFolder())); // no separator
        QVERIFY(await(home.local().init()));
        LogCapture saved;
        QVERIFY(await(home.local().installSetup(*market())));
        // The last line holds the full path, so a missing or doubled separator in one of the two
        // would make them differ.
        QCOMPARE(saved.lines().last(), detected.lines().last());
        // A single file shows that the second install met the first one and did not create a copy
        // beside it.
        QCOMPARE(files(home.setupsFolder()),
                 QStringList({QStringLiteral("/ferrari_296_gt3/monza/league race.json")}));
    }

    // Each row has exactly one bad part, with the other two valid, so a failing row tells which
    // check is concerned.
    void unsafeNamesWriteNothing_data()
    {
        QTest::addColumn<QString>("car");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("name");
        // From the Setups folder three steps up lead to the home itself, so the file would land in
        // "escape/monza" there.
        QTest::newRow("car climbs up") << "../../../escape"
                                       << "monza"
                                       << "a.json";
        QTest::newRow("car is dot-dot") << ".."
                                        << "monza"
                                        << "a.json";
        // Would put the file directly into the Setups folder, outside any car and track.
        QTest::newRow("track is dot-dot") << "ferrari_296_gt3"
                                          << ".."
                                          << "a.json";
        // Starts with a valid name, but "monza/../../x" below the car folder resolves to "x"
        // beside it.
        QTest::newRow("track with separator") << "ferrari_296_gt3"
                                              << "monza/../../x"
                                              << "a.json";
        // A backslash separates folders on Windows only; elsewhere it is an ordinary character,
        // and the name must be refused all the same.
        QTest::newRow("track with backslash") << "ferrari_296_gt3"
                                              << "..\\..\\x"
                                              << "a.json";
        // Two steps up from the track folder is the Setups folder, so the file would miss both of
        // its folders.
        QTest::newRow("name with separator") << "ferrari_296_gt3"
                                             << "monza"
                                             << "../../a.json";
        QTest::newRow("name is absolute") << "ferrari_296_gt3"
                                          << "monza"
                                          << "/tmp/a.json";
        // On Windows this means a file in the current folder of drive C, not one named
        // "C:evil.json".
        QTest::newRow("drive letter") << "ferrari_296_gt3"
                                      << "monza"
                                      << "C:evil.json";
        // Windows reserves names such as CON, NUL and COM1 for devices, in upper or lower case and
        // also with an extension. The next two rows use them as folder names.
        QTest::newRow("device name") << "ferrari_296_gt3"
                                     << "monza"
                                     << "CON.json";
        QTest::newRow("device name lower") << "ferrari_296_gt3"
                                           << "nul"
                                           << "a.json";
        QTest::newRow("device with digit") << "com1"
                                           << "monza"
                                           << "a.json";
        QTest::newRow("empty name") << "ferrari_296_gt3"
                                    << "monza"
                                    << "";
        QTest::newRow("empty track") << "ferrari_296_gt3"
                                     << ""
                                     << "a.json";
        QTest::newRow("control character") << "ferrari_296_gt3"
                                           << "monza"
                                           << "a\n.json";
        // An empty car makes the test below use content without "carName".
        QTest::newRow("unknown car") << ""
                                     << "monza"
                                     << "a.json";
    }
    void unsafeNamesWriteNothing()
    {
        QFETCH(QString, car);
        QFETCH(QString, track);
        QFETCH(QString, name);
        TempHome home;
        prepare(home);
        // Lists the whole home and not just Setups, so a file that climbed out of that folder is
        // noticed too.
        const QStringList before = files(home.path());
        // The car can only be given through the content. The values in the rows need no JSON
        // escaping, as none holds a quote or a backslash.
        const QString content =
            car.isEmpty() ? QStringLiteral("{}") : QStringLiteral("{\"carName\": \"%1\"}").arg(car);
        LogCapture log;
        QVERIFY(!await(home.local().installSetup(*market(name, track, content))));
        QCOMPARE(files(home.path()), before);
        // files() does not see empty folders, so this checks that a refused install has not
        // created a car or track folder.
        QCOMPARE(QDir(home.setupsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        // The first line announces the install and the second gives the reason for the refusal.
        QCOMPARE(log.lines().size(), 2);
        QVERIFY2(log.lines()[1].startsWith(QStringLiteral("cannot install svc-42: ")),
                 qPrintable(log.lines()[1]));
    }

    void failedWriteKeepsTheEarlierFile()
    {
        TempHome home;
        const QString rel = QStringLiteral("/ferrari_296_gt3/monza/league race.json");
        home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/Setups") + rel,
                       "earlier");
        prepare(home);
        // Writes past 100 bytes fail part way, as on a full disk.
        const QString big = kContent + QString(4096, u' ');
        // Crossing the size limit raises this signal, which ends the process by default. Ignored,
        // it lets the write fail with an error that the program can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered, so the process may raise it again afterwards. The plain
        // content has 53 bytes and would fit; the 4096 spaces push the write over the limit.
        small.rlim_cur = 100;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        LogCapture log;
        const bool written = bool(await(home.local().installSetup(
            *market(QStringLiteral("league race.json"), QStringLiteral("monza"), big))));
        // The limit applies to the whole process, so it is restored before the checks, which
        // return from the test at once when they fail.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(!written);
        QCOMPARE(read(home.setupsFolder() + rel), QByteArray("earlier"));
        // The partly written new file must be gone as well.
        QCOMPARE(files(home.setupsFolder()), QStringList({rel}));
        // The earlier file stayed, so no copy of it is left in the trash.
        QCOMPARE(files(home.trashFolder()), QStringList());
        QVERIFY(log.lines().last().startsWith(QStringLiteral("cannot install svc-42: ")));
    }

    // The four rows combine both places for the removed file with a free and a taken name there.
    void uninstallThenUndo_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::addColumn<bool>("nameTaken"); // the place it goes to holds that name already
        QTest::newRow("to the trash") << true << false;
        QTest::newRow("no trash: the program's folder") << false << false;
        QTest::newRow("to the trash, which holds that name") << true << true;
        QTest::newRow("the program's folder, which holds that name") << false << true;
    }
    void uninstallThenUndo()
    {
        QFETCH(bool, trash);
        QFETCH(bool, nameTaken);
        TempHome home;
        const QString base = QStringLiteral("Documents/Assetto Corsa Competizione/Setups/");
        home.writeFile(base + QStringLiteral("ferrari_296_gt3/monza/league race.json"),
                       kContent.toUtf8());
        // The same content under another car folder: both files equal the record, so one uninstall
        // must remove one of them and leave the other.
        home.writeFile(base + QStringLiteral("Ferrari 296/monza/league race.json"),
                       kContent.toUtf8());
        if (!trash)
            blockTrash(home);
        prepare(home);
        QCOMPARE(home.local().localSetups().size(), 2);
        // Which copy comes first depends on the scan, so the path is read from the list instead of
        // being written out here.
        const QString first = *home.local().localSetups()[0]->path;
        // An earlier file of the same name, kept where this one goes: this one is kept
        // under another name, and still comes back under its own.
        const QString car = QFileInfo(QFileInfo(first).absolutePath()).dir().dirName();
        // Only the program's folder needs the car: for a file in "Ferrari 296/monza" it is
        // "Ferrari 296", and the earlier file must lie under the same one to collide.
        const QString taken = trash ? home.trashFolder() + QStringLiteral("/files/league race.json")
                                    : home.dataHome() +
                                          QStringLiteral("/test_install/Uninstalled setups/") +
                                          car + QStringLiteral("/monza/league race.json");
        // writeFile() wants a path relative to the home, so the home's path and the slash after it
        // are cut off.
        if (nameTaken)
            home.writeFile(taken.mid(home.path().size() + 1), "earlier");

        LogCapture log;
        const UninstallResult result = await(home.local().uninstall(*market()));
        QVERIFY(result);
        QCOMPARE(log.lines().first(), QStringLiteral("[uninstall] svc-42"));
        QVERIFY(!QFile::exists(first));
        // The emptied folders stay; the other copy is found by the rescan.
        QVERIFY(QFileInfo(QFileInfo(first).absolutePath()).isDir());
        // No init() is called here: uninstall() has rescanned by itself, and the count went from 2
        // to 1.
        QCOMPARE(home.local().localSetups().size(), 1);
        QVERIFY(*home.local().localSetups()[0]->path != first);
        QVERIFY(log.has(QStringLiteral("found 1 local setups.")));

        // The file is recoverable: in the trash, or in the program's own folder.
        QVERIFY(result.kept);
        // This record is all that undoUninstall() gets, so it must hold the original path as well
        // as the place where the file is kept.
        QCOMPARE(result.kept->original, first);
        QCOMPARE(result.kept->inTrash, trash);
        QCOMPARE(read(result.kept->keptAt), kContent.toUtf8());
        QVERIFY(result.kept->keptAt.startsWith(
            trash ? home.trashFolder() + QStringLiteral("/files/")
                  : home.dataHome() + QStringLiteral("/test_install/Uninstalled setups/")));
        // The file keeps its name exactly when the place was free.
        QCOMPARE(result.kept->keptAt == taken, !nameTaken);
        // The note follows the name under which the file is kept, which differs from the original
        // one if that was taken. Without a trash there must be no such note.
        const QString note = home.trashFolder() + QStringLiteral("/info/") +
                             QFileInfo(result.kept->keptAt).fileName() +
                             QStringLiteral(".trashinfo");
        QCOMPARE(QFile::exists(note), trash);

        // Undo: the same bytes at the same path, the trash entry gone, found again.
        QVERIFY(await(home.local().undoUninstall(*result.kept)));
        QCOMPARE(read(first), kContent.toUtf8());
        QVERIFY(!QFile::exists(result.kept->keptAt));
        QVERIFY(!QFile::exists(note));
        QCOMPARE(home.local().localSetups().size(), 2);
        // The restored file is alone in its folder, with no temporary or second copy next to it.
        QCOMPARE(files(QFileInfo(first).absolutePath()),
                 QStringList({QStringLiteral("/league race.json")}));
        // Neither the uninstall nor the undo may touch the earlier file that held the name.
        if (nameTaken)
            QCOMPARE(read(taken), QByteArray("earlier"));
    }

    void undoNeverWritesOverAFileThatCameBack()
    {
        TempHome home;
        const QString rel = QStringLiteral("/ferrari_296_gt3/monza/league race.json");
        home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/Setups") + rel,
                       kContent.toUtf8());
        prepare(home);
        const UninstallResult result = await(home.local().uninstall(*market()));
        QVERIFY(result);
        // Stands for a file that appeared at the original path between the uninstall and the undo.
        home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/Setups") + rel,
                       "newer");
        LogCapture log;
        QVERIFY(!await(home.local().undoUninstall(*result.kept)));
        QCOMPARE(read(home.setupsFolder() + rel), QByteArray("newer"));
        // The refused undo leaves the kept copy where it was, so both versions still exist.
        QCOMPARE(read(result.kept->keptAt), kContent.toUtf8());
        QVERIFY(!log.startingWith(QStringLiteral("could not put ")).isEmpty());
    }

    void uninstallWithoutAnEqualLocalFile()
    {
        TempHome home;
        home.writeFile(
            QStringLiteral("Documents/Assetto Corsa Competizione/Setups/ferrari_296_gt3/monza/"
                           "league race.json"),
            kContent.toUtf8());
        prepare(home);
        const QStringList before = files(home.path());
        LogCapture log;
        // Same name and track, other content: not equal, nothing is deleted.
        QVERIFY(!await(home.local().uninstall(*market(
            QStringLiteral("league race.json"), QStringLiteral("monza"), QStringLiteral("{}")))));
        // Compares the whole home, which also rules out a copy in the trash or in the program's
        // folder.
        QCOMPARE(files(home.path()), before);
        QCOMPARE(log.lines(),
                 QStringList({QStringLiteral("[uninstall] svc-42"),
                              QStringLiteral("no local file holds svc-42, nothing uninstalled")}));
    }

    void uninstallOfARecordWithoutPath()
    {
        TempHome home;
        prepare(home);
        // Puts a record without a path into the list by hand. It equals the one to uninstall, so
        // the search succeeds and the missing path is what stops the removal.
        home.local().setScannedSetups(std::make_shared<SetupList>(SetupList{market()}));
        LogCapture log;
        QVERIFY(!await(home.local().uninstall(*market())));
        QCOMPARE(log.lines(),
                 QStringList({QStringLiteral("[uninstall] svc-42"),
                              QStringLiteral("CANNOT UNINSTALL SETUP!, path is null")}));
        // The Setups folder is empty, so a rescan would have brought the count to 0.
        QCOMPARE(home.local().localSetups().size(), 1); // no rescan
    }

private:
    // A file where the trash folder would be: the system's trash is not available.
    static void blockTrash(TempHome &home)
    {
        // This is the Trash path below $XDG_DATA_HOME. While a plain file has that name, no folder
        // can be created there. It has to be called before anything goes to the trash, since the
        // folder would exist by then.
        home.writeFile(QStringLiteral(".local/share/Trash"), "not a folder");
    }
    static QString native(const QString &p) { return QDir::toNativeSeparators(p); }
};

// The tests need an event loop for await() but no display, so a main function without a GUI is
// enough. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
