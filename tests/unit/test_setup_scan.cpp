// The scan of the Setups folder among things that are not setups (pipes, sockets, devices,
// links, names that are not UTF-8), and the rescan that reads only what changed, on real
// temporary folders.
#include "general/folder_listing.h"
#include "log_capture.h"
#include "logic/local_manager.h"
#include "logic/setup_scan.h"
#include "setup_helpers.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>
#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// Relative to the temporary home and ending in a slash, for TempHome::writeFile(). Where a full
// path is needed the tests use setupsFolder() instead.
const QString kSetups = QStringLiteral("Documents/Assetto Corsa Competizione/Setups/");

// Records and log lines carry paths with the platform's separators, so expected paths go through
// this before they are compared.
QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// Car names of equal length give texts of equal size. The tests swap bmw_m4_gt3 for bmw_m4_gt4 to
// change a file's content without changing its size.
QByteArray setupText(const QString &car)
{
    return QStringLiteral("{\n\t\"carName\": \"%1\",\n\t\"trackBopType\": 3\n}").arg(car).toUtf8();
}

// A time in whole seconds, as a coarse file system clock gives them.
const QDateTime kWritten = QDateTime::fromSecsSinceEpoch(1700000000);

// Writes the file; with `at`, sets its modification time to that.
void writeAt(const QString &path, const QByteArray &bytes, const QDateTime &at = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // The flush has to come before setFileTime(), or bytes written out later would set the time to
    // now again. A failure ends the whole run, because checks on a tree that was not built as
    // planned would mean nothing.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
        !f.flush() || (at.isValid() && !f.setFileTime(at, QFileDevice::FileModificationTime)))
        qFatal("cannot write %s", qPrintable(path));
}

// Everything a scan sets in a record, one line per record, in the list's order.
QStringList described(const SetupList &list)
{
    // An absent path or username shows as "-", and " | icons" is added when a record carries
    // icons. Comparing these texts thus also reveals a record that took over something a plain
    // scan would not set.
    QStringList out;
    for (const auto &s : list)
        out << QStringList({s->name, s->id, s->track, s->path.value_or(QStringLiteral("-")),
                            s->getCarString(), s->username.value_or(QStringLiteral("-")),
                            s->borrowingPolicy, s->content})
                       .join(QStringLiteral(" | ")) +
                   (s->carWidget == IconView() && s->trackWidget == IconView()
                        ? QStringLiteral("")
                        : QStringLiteral(" | icons"));
    return out;
}

// The stamp the folder listing gives the entry `name` of `folder`.
FileStamp stampOf(const QString &folder, const QString &name)
{
    // The stamp is read from disk at the time of the call, so a test has to write the file first.
    for (const auto &entry : FolderListing::read(folder).entries)
        if (entry.name == name)
            return entry.stamp;
    qFatal("no %s in %s", qPrintable(name), qPrintable(folder));
}

using Change = std::function<void(const QString &setups)>;

#ifdef Q_OS_UNIX
// A socket file, as a program listening on it leaves one.
bool makeSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path in a socket address has a small fixed size and needs room for its closing zero
    // byte, so a name that fills it exactly is refused too.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind() is what creates the socket file.
    const bool ok =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    // Closing the descriptor does not delete the socket file, so it stays behind for the scan to
    // meet.
    if (fd >= 0)
        ::close(fd);
    return ok;
}
#endif

} // namespace

Q_DECLARE_METATYPE(Change)

class TestSetupScan : public QObject {
    Q_OBJECT
private slots:
    // Each row changes the same small tree between two scans. The number says how many files the
    // second scan has to open; it is the only check that tells a real rescan from one that quietly
    // reads everything again.
    void rescanEqualsFullScan_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("reads"); // files the rescan reads

        QTest::newRow("nothing changed") << Change([](const QString &) {}) << 0;
        QTest::newRow("a file added") << Change([](const QString &s) {
            writeAt(s + QStringLiteral("/bmw_m4_gt3/spa/new.json"),
                    setupText(QStringLiteral("bmw_m4_gt3")));
        }) << 1;
        // The remaining files are unchanged and the removed one is simply gone, so there is
        // nothing to read.
        QTest::newRow("a file removed") << Change([](const QString &s) {
            QFile::remove(s + QStringLiteral("/bmw_m4_gt3/spa/b.json"));
        }) << 0;
        // Size and modification time are the same before and after, so this row passes only if the
        // stamp also holds something that a rewrite changes. Otherwise the old record with
        // bmw_m4_gt3 would be kept.
        QTest::newRow("rewritten in place, same size, same time") << Change([](const QString &s) {
            writeAt(s + QStringLiteral("/bmw_m4_gt3/spa/a.json"),
                    setupText(QStringLiteral("bmw_m4_gt4")), kWritten);
        }) << 1;
        QTest::newRow("replaced by another file of the same size and time")
            << Change([](const QString &s) {
                   const QString other = s + QStringLiteral("/bmw_m4_gt3/spa/.other");
                   writeAt(other, setupText(QStringLiteral("bmw_m4_gt4")), kWritten);
                   // The system's rename() is used because QFile::rename() does not overwrite an
                   // existing file. The other file lies in the same folder, so it takes the place
                   // of a.json in one step.
                   if (::rename(QFile::encodeName(other),
                                QFile::encodeName(s + QStringLiteral("/bmw_m4_gt3/spa/a.json"))) !=
                       0)
                       qFatal("cannot replace a.json");
               })
            << 1;
        // What the last scan remembers is filed under the path, so a file with a new name is
        // unknown and is read, although its content is the same. Moving a file or renaming its car
        // folder has the same effect in the rows below.
        QTest::newRow("renamed") << Change([](const QString &s) {
            QFile::rename(s + QStringLiteral("/bmw_m4_gt3/spa/a.json"),
                          s + QStringLiteral("/bmw_m4_gt3/spa/z.json"));
        }) << 1;
        QTest::newRow("moved to another track folder") << Change([](const QString &s) {
            QFile::rename(s + QStringLiteral("/bmw_m4_gt3/spa/b.json"),
                          s + QStringLiteral("/bmw_m4_gt3/monza/b.json"));
        }) << 1;
        QTest::newRow("a car folder removed") << Change([](const QString &s) {
            QDir(s + QStringLiteral("/audi_r8_lms")).removeRecursively();
        }) << 0;
        // The folder holds one file, d.json, whose path changes with it: one read.
        QTest::newRow("a car folder renamed") << Change([](const QString &s) {
            QDir().rename(s + QStringLiteral("/audi_r8_lms"),
                          s + QStringLiteral("/audi_r8_lms_evo"));
        }) << 1;
        QTest::newRow("a track folder added") << Change([](const QString &s) {
            writeAt(s + QStringLiteral("/bmw_m4_gt3/imola/e.json"),
                    setupText(QStringLiteral("bmw_m4_gt3")));
        }) << 1;
        // One byte over the limit is enough to leave the file out, and the size is known from the
        // listing, so it is not opened.
        QTest::newRow("grown past the size of a setup") << Change([](const QString &s) {
            writeAt(s + QStringLiteral("/bmw_m4_gt3/spa/b.json"),
                    QByteArray(int(SetupScan::kMaxSetupBytes) + 1, ' '));
        }) << 0;
#ifdef Q_OS_UNIX
        // The pipe takes the name of a file the last scan did read. The record kept for that path
        // must not be used for it, and it must not be opened either.
        QTest::newRow("replaced by a pipe") << Change([](const QString &s) {
            QFile::remove(s + QStringLiteral("/bmw_m4_gt3/spa/b.json"));
            QCOMPARE(mkfifo(QFile::encodeName(s + QStringLiteral("/bmw_m4_gt3/spa/b.json")), 0600),
                     0);
        }) << 0;
        QTest::newRow("a name that is not UTF-8 added") << Change([](const QString &s) {
            // The name is put together as bytes and opened with fopen(), because a QString can't
            // carry the byte 0xff through to the file system unchanged.
            const QByteArray bad = QFile::encodeName(s) + "/bmw_m4_gt3/spa/x\xff.json";
            FILE *out = std::fopen(bad.constData(), "w");
            QVERIFY(out);
            std::fclose(out);
        }) << 0;
#endif
    }
    // A scan without a memo is the measure: after the change, the rescan has to give the same
    // records, in the same order, with the same log lines, while opening only the files that need
    // it.
    void rescanEqualsFullScan()
    {
        QFETCH(Change, change);
        QFETCH(int, reads);
        TempHome home;
        const QString setups = home.setupsFolder();
        writeAt(setups + QStringLiteral("/bmw_m4_gt3/spa/a.json"),
                setupText(QStringLiteral("bmw_m4_gt3")), kWritten);
        // The extra space makes the content of b.json differ from that of a.json, so a mix-up
        // between the two records would show.
        writeAt(setups + QStringLiteral("/bmw_m4_gt3/spa/b.json"),
                setupText(QStringLiteral("bmw_m4_gt3")) + " ", kWritten);
        writeAt(setups + QStringLiteral("/bmw_m4_gt3/monza/c.json"),
                setupText(QStringLiteral("bmw_m4_gt3")), kWritten);
        writeAt(setups + QStringLiteral("/audi_r8_lms/spa/d.json"),
                setupText(QStringLiteral("audi_r8_lms")), kWritten);
        // This file and the folder "old" below are no setups. They are there so that the rescan
        // also has to deal with entries that the first scan did not turn into records.
        writeAt(setups + QStringLiteral("/README"), "a file where a car folder belongs");
        QDir().mkpath(setups + QStringLiteral("/bmw_m4_gt3/spa/old"));
        const ScanResult first = SetupScan::scan(setups);
        // These are a.json, b.json, c.json and d.json; README is not among the files read.
        QCOMPARE(first.filesRead, 4);

        // As if the files had been written well before that scan, so that none of them may
        // still change within a tick of the file system's clock.
        auto settled = std::make_shared<ScanMemo>(*first.memo);
        // The start of the remembered scan moves one hour ahead, 3600 * 1000 milliseconds. Without
        // this, the files made a moment ago would be read again in any case, and the numbers in
        // the rows would not hold.
        settled->startedMs += 3600 * 1000;
        change(setups);
        // A check that fails inside a change only leaves that function, so the failure has to be
        // looked up here to stop the test.
        if (QTest::currentTestFailed())
            return;
        const ScanResult rescan = SetupScan::scan(setups, settled.get());
        const ScanResult full = SetupScan::scan(setups);
        QCOMPARE(described(*rescan.setups), described(*full.setups));
        // Files that are skipped leave no record, but the rescan still has to report them as a
        // full scan does.
        QCOMPARE(rescan.logLines, full.logLines);
        QCOMPARE(rescan.filesRead, qsizetype(reads));
        // Entries for files that are gone have to leave the memo, or it would grow with each
        // rescan and could answer for a path that is used again later.
        QCOMPARE(rescan.memo->files.keys().size(), full.memo->files.keys().size());
    }

    void rescanRereadsFilesWrittenJustBeforeTheLastScan()
    {
        TempHome home;
        const QString file = kSetups + QStringLiteral("bmw_m4_gt3/spa/a.json");
        const QString track = home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/spa");
        const QString path = native(track + QStringLiteral("/a.json"));
        home.writeFile(file, setupText(QStringLiteral("bmw_m4_gt3")));
        QVERIFY(await(home.local().init()));
        LocalManager &local = home.local();
        // The memo files its records under native paths, so the key used below has to be in that
        // form; the test makes sure of it before relying on it.
        QVERIFY(local.scanMemo() && local.scanMemo()->files.contains(path));

        // The file gets other bytes of the same length, on a file system whose clock ticks
        // so coarsely that its stamp stays the one the last scan saw.
        const auto sameStampAsBefore = [&](qint64 laterMs) {
            // The memo is copied, changed and handed back: the copy gets the stamp the file has
            // now, so to the next scan the file looks unchanged. This has to run after the file is
            // written and before init(). The argument only moves the start of the remembered scan.
            auto memo = std::make_shared<ScanMemo>(*local.scanMemo());
            memo->files[path].stamp = stampOf(track, QStringLiteral("a.json"));
            memo->startedMs += laterMs;
            local.replaceScanMemo(memo);
        };
        home.writeFile(file, setupText(QStringLiteral("bmw_m4_gt4")));
        // With 0 the remembered start stays as it was. The file's stamp is then too close to it to
        // prove that nothing was written afterwards, so the equal stamp is not enough and the file
        // has to be read.
        sameStampAsBefore(0);
        // Written within a tick before the last scan began: read again.
        QVERIFY(await(home.local().init()));
        QCOMPARE(home.local().localSetups().first()->getCarString(), QStringLiteral("bmw_m4_gt4"));

        // Written long before the last scan began: the record of that scan is taken over,
        // fresh, without reading the file (which now holds other bytes).
        home.local().localSetups().first()->username = QStringLiteral("dave");
        // Again ten characters, so the size is the same; only reading the file would bring up
        // bmw_m4_gt5.
        home.writeFile(file, setupText(QStringLiteral("bmw_m4_gt5")));
        sameStampAsBefore(3600 * 1000);
        QVERIFY(await(home.local().init()));
        const SetupPtr taken = home.local().localSetups().first();
        // The older car name is the proof that the file was not opened.
        QCOMPARE(taken->getCarString(), QStringLiteral("bmw_m4_gt4"));
        // The username was set on the record in the list after the scan. It must not come back, so
        // the memo can't hand out that same record with its later changes.
        QVERIFY(!taken->username);
        QCOMPARE(taken->path, std::optional<QString>(path));
    }

#ifdef Q_OS_UNIX
    // A pipe is tried at all three levels, as a car folder, a track folder and a setup file,
    // because each level has its own wording in the log.
    void specialFilesAreNeverRead_data()
    {
        QTest::addColumn<QString>("where"); // below the Setups folder
        QTest::addColumn<QString>("kind");  // "pipe", "socket", "device"
        QTest::addColumn<QString>("why");
        const QString file = QStringLiteral(": a pipe, a socket or a device, not a setup file");
        QTest::newRow("pipe as a setup") << "bmw_m4_gt3/spa/pipe.json"
                                         << "pipe" << file;
        QTest::newRow("pipe as a track folder")
            << "bmw_m4_gt3/pipe"
            << "pipe"
            << ": a pipe, a socket or a device where a track folder belongs";
        QTest::newRow("pipe as a car folder")
            << "pipe"
            << "pipe"
            << ": a pipe, a socket or a device where a car folder belongs";
        QTest::newRow("socket as a setup") << "bmw_m4_gt3/spa/s.json"
                                           << "socket" << file;
        QTest::newRow("device as a setup") << "bmw_m4_gt3/spa/null.json"
                                           << "device" << file;
    }
    void specialFilesAreNeverRead()
    {
        QFETCH(QString, where);
        QFETCH(QString, kind);
        TempHome home;
        home.writeFile(kSetups + QStringLiteral("bmw_m4_gt3/spa/a.json"),
                       setupText(QStringLiteral("bmw_m4_gt3")));
        const QString path = home.setupsFolder() + QStringLiteral("/") + where;
        const QByteArray encoded = QFile::encodeName(path);
        if (kind == QStringLiteral("pipe"))
            QCOMPARE(mkfifo(encoded, 0600), 0);
        else if (kind == QStringLiteral("socket"))
            QVERIFY(makeSocket(path));
        else if (::mknod(encoded, S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("making a device node needs a privilege this run does not have");

        // A pipe nobody writes to would hold an open() for ever.
        LogCapture log;
        // The scan is started without waiting for it, so that the next line can put a limit on the
        // time. Waiting directly would hang the run if the scan got stuck on the pipe.
        auto run = home.local().init();
        QTRY_VERIFY_WITH_TIMEOUT(run.isReady(), 20000);
        QVERIFY(await(std::move(run)));
        // The ordinary setup beside the special file is still found, so skipping one entry does
        // not end the scan.
        QCOMPARE(namesOf(home.local().localSetups()), QStringList({QStringLiteral("a.json")}));
        QFETCH(QString, why);
        // The full list is compared, so the entry has to be reported exactly once.
        QCOMPARE(log.startingWith(QStringLiteral("skipped ")),
                 QStringList({QStringLiteral("skipped ") + native(path) + why}));
    }

    // The rows hold placeholders because the temporary folders are known only when the test runs.
    // The function below fills them in, both in the link's target and in the expected log line.
    void linksLeadOnlyToTheUsersOwnFolders_data()
    {
        QTest::addColumn<QString>("link");   // below the Setups folder
        QTest::addColumn<QString>("target"); // {home}, {own}, {other}, {setups} stand for folders
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("why"); // the log line's end; empty: followed
        const QStringList a = {QStringLiteral("a.json")};
        const QStringList withX = {QStringLiteral("a.json"), QStringLiteral("x.json")};
        // Following such a link would lead the scan back to the Setups folder it started from.
        // Both the root folder and the home folder lie above it, so both are refused.
        const QString holds =
            QStringLiteral(": a link to %1, a folder that holds the Setups folder");
        QTest::newRow("car folder to /")
            << QStringLiteral("root") << QStringLiteral("/") << a << holds.arg(QStringLiteral("/"));
        // arg() puts the placeholder itself into the sentence; it becomes a real path later, in
        // expand().
        QTest::newRow("car folder to the home folder")
            << QStringLiteral("home") << QStringLiteral("{home}") << a
            << holds.arg(QStringLiteral("{home}"));
        // Followed, although it leads out of the Setups folder: for links to folders the owner
        // decides. A link to a single setup file is held to a stricter rule further down and has
        // to stay inside.
        QTest::newRow("car folder to a folder of the user's own") << "kept_car"
                                                                  << "{own}" << withX << "";
        QTest::newRow("track folder to a folder of the user's own") << "bmw_m4_gt3/kept"
                                                                    << "{own}/spa" << withX << "";
        QTest::newRow("track folder to another user's folder")
            << "bmw_m4_gt3/theirs"
            << "{other}" << a << ": a link to {other}, a folder of another user";
        // The target belongs to the user and is a proper setup, the same x.json that is listed
        // when a folder link leads to it. Only its place outside the Setups folder rules it out.
        QTest::newRow("setup file out of the Setups folder")
            << "bmw_m4_gt3/spa/out.json"
            << "{own}/spa/x.json" << a
            << QStringLiteral(": a link that leads out of the Setups folder, to {own}/spa/x.json");
        QTest::newRow("setup file within the Setups folder")
            << QStringLiteral("bmw_m4_gt3/monza/in.json")
            << QStringLiteral("{setups}/bmw_m4_gt3/spa/a.json")
            << QStringList({QStringLiteral("a.json"), QStringLiteral("in.json")})
            << QStringLiteral("");
        // A link is judged by what it leads to, so this gets the same sentence as a plain file in
        // the place of a car folder.
        QTest::newRow("car folder to a file")
            << "file_car"
            << "{setups}/bmw_m4_gt3/spa/a.json" << a << ": a file where a car folder belongs";
        QTest::newRow("setup file to nothing")
            << "bmw_m4_gt3/spa/gone.json"
            << "{home}/gone.json" << a << ": a link that leads nowhere";
    }
    void linksLeadOnlyToTheUsersOwnFolders()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QStringList, names);
        QFETCH(QString, why);
        TempHome home;
        home.writeFile(kSetups + QStringLiteral("bmw_m4_gt3/spa/a.json"),
                       setupText(QStringLiteral("bmw_m4_gt3")));
        // One row puts its link into this folder, and creating a link does not create the folder
        // around it.
        QDir().mkpath(home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/monza"));
        // The layout is that of a car folder, with a track folder in it. {own} can therefore stand
        // in for a car and {own}/spa for a track.
        home.writeFile(QStringLiteral("elsewhere/kept_car/spa/x.json"),
                       setupText(QStringLiteral("bmw_m4_gt3")));
        // A folder of another user: one made here and given away when this runs as root,
        // else a folder of the system's.
        QString other = QStringLiteral("/usr/share");
        // Only root may give a folder to someone else. The setup is written before the change of
        // owner, so the folder is complete when it is handed over.
        if (::geteuid() == 0) {
            home.writeFile(QStringLiteral("theirs/y.json"),
                           setupText(QStringLiteral("bmw_m4_gt3")));
            other = home.path() + QStringLiteral("/theirs");
            QCOMPARE(::chown(QFile::encodeName(other), 65534, 65534), 0);
        }
        const auto expand = [&](QString text) {
            return text.replace(QStringLiteral("{setups}"), home.setupsFolder())
                .replace(QStringLiteral("{own}"),
                         home.path() + QStringLiteral("/elsewhere/kept_car"))
                .replace(QStringLiteral("{other}"), other)
                .replace(QStringLiteral("{home}"), home.path());
        };
        // The link has to exist before init(), which does the scan.
        QVERIFY(QFile::link(expand(target), home.setupsFolder() + QStringLiteral("/") + link));

        LogCapture log;
        QVERIFY(await(home.local().init()));
        QStringList found = namesOf(home.local().localSetups());
        QCOMPARE(found, names);
        // Only lines that begin with this link's path are picked, so the comparison below is about
        // the link and nothing else. For a link that is followed there must be none.
        const QStringList lines = log.startingWith(
            QStringLiteral("skipped ") + native(home.setupsFolder() + QStringLiteral("/") + link));
        QCOMPARE(lines,
                 why.isEmpty()
                     ? QStringList()
                     : QStringList({QStringLiteral("skipped ") +
                                    native(home.setupsFolder() + QStringLiteral("/") + link) +
                                    native(expand(why))}));
        // What a followed link leads to is listed under the link's own path.
        for (const auto &s : home.local().localSetups())
            QVERIFY2(s->path->startsWith(native(home.setupsFolder())), qPrintable(*s->path));
    }

    // The bad name sits at a different level in each row. It can't be shown as text, so the log
    // names the folder around it; for a car folder that is the Setups folder itself, hence the
    // empty text.
    void namesThatAreNotUtf8AreNamedByTheirFolder_data()
    {
        QTest::addColumn<QByteArray>("bad"); // below the Setups folder, as bytes
        QTest::addColumn<QString>("folder"); // the folder the log line names
        QTest::newRow("car folder") << QByteArray("car\xff/spa/x.json") << "";
        QTest::newRow("track folder") << QByteArray("bmw_m4_gt3/spa\xfe/x.json") << "/bmw_m4_gt3";
        // The byte 0xc3 opens a sequence of two bytes, but "(" is no valid second byte, so the
        // name is broken in the middle and not by a byte that UTF-8 never uses.
        QTest::newRow("setup file")
            << QByteArray("bmw_m4_gt3/spa/x\xc3(.json") << "/bmw_m4_gt3/spa";
    }
    void namesThatAreNotUtf8AreNamedByTheirFolder()
    {
        QFETCH(QByteArray, bad);
        QFETCH(QString, folder);
        TempHome home;
        home.writeFile(kSetups + QStringLiteral("bmw_m4_gt3/spa/a.json"),
                       setupText(QStringLiteral("bmw_m4_gt3")));
        // From here on the path is kept as bytes, as the bad name would not survive a trip through
        // QString.
        const QByteArray path = QFile::encodeName(home.setupsFolder()) + "/" + bad;
        QVERIFY(QDir().mkpath(home.setupsFolder()));
        // Makes the folders one level at a time: for "car\xff/spa/x.json" first the car folder,
        // then "spa". The search starts at 1 to pass over the leading slash, and the last part has
        // no slash after it, so it is left to fopen(). For folders that exist already mkdir() just
        // fails, which does no harm.
        for (qsizetype slash = path.indexOf('/', 1); slash > 0;
             slash = path.indexOf('/', slash + 1))
            ::mkdir(path.left(slash).constData(), 0700);
        FILE *out = std::fopen(path.constData(), "w");
        QVERIFY(out);
        std::fclose(out);

        LogCapture log;
        QVERIFY(await(home.local().init()));
        QCOMPARE(namesOf(home.local().localSetups()), QStringList({QStringLiteral("a.json")}));
        // One line is expected even where the bad name is a folder with a file in it: the scan
        // does not go into that folder, so nothing below it is reported.
        QCOMPARE(log.startingWith(QStringLiteral("skipped ")),
                 QStringList({QStringLiteral("skipped an entry of ") +
                              native(home.setupsFolder() + folder) +
                              QStringLiteral(": its name is not UTF-8 text")}));
    }
#endif
};

QTEST_GUILESS_MAIN(TestSetupScan)
#include "test_setup_scan.moc"
