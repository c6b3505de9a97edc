// The MoTeC watch over a real folder, the marking of uploaded logs, and the upload, against
// the reference service and, for exact parts and odd replies, a test server.
#include "gendata.h"
#include "log_capture.h"
#include "logic/access_handler.h"
#include "logic/data_handler.h"
#include "logic/lap_summary_json.h"
#include "logic/local_manager.h"
#include "logic/service_protocol.h"
#include "service_fixture.h"
#include "service_process.h"
#include "temp_home.h"
#include "test_http_server.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>
#include <QTest>
#include <qcoro/qcoronetworkreply.h>
#include <unistd.h>

using Reply = TestHttpServer::Reply;

namespace {

// The date and time in the name decide the order, so these three stand for newest, middle and
// oldest whatever the order in which a test writes them.
const QString kNewest = QStringLiteral("Spa-bmw_m4_gt3-5-2024.09.10-18.59.58.ld");
const QString kMiddle = QStringLiteral("Kyalami-audi_r8_lms_evo-14-2021.12.09-20.33.58.ld");
const QString kOldest = QStringLiteral("Imola-porsche_991ii_gt3_r-2-2021.12.02-21.13.58.ld");

// Returns the path with the platform's separators, the form in which a record holds it. The
// default bytes are no real log, which is enough where only the name or the transfer counts.
QString writeLog(TempHome &home, const QString &name, const QByteArray &bytes = "MoTeC data")
{
    home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/MoTeC/") + name, bytes);
    return QDir::toNativeSeparators(home.motecFolder() + QStringLiteral("/") + name);
}

// A log pair as the game writes it: an out lap, these timed laps, an in lap.
QString writePair(TempHome &home, const QString &name, const std::vector<int> &timedMs)
{
    // Times are in milliseconds. The out lap and the in lap count as laps but not as timed ones,
    // so four timed laps make a run of six.
    gendata::LapRun run;
    run.outLapMs = 140000;
    run.timedMs = timedMs;
    run.inLapMs = 90000;
    const gendata::LdFields fields{"10/09/2024", "18:59:58", "Bob", "BMW M4 GT3", "Spa"};
    // The lap file carries the log's name with an "x" added: "a.ld" goes with "a.ldx".
    home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/MoTeC/") + name +
                       QStringLiteral("x"),
                   QByteArray::fromStdString(gendata::motecLdx(run)));
    return writeLog(home, name,
                    QByteArray::fromStdString(gendata::motecLd(fields, std::string(8192, 'd'))));
}

QStringList names(TempHome &home)
{
    QStringList out;
    for (const auto &log : *home.local().motecLogs())
        out << log->name;
    return out;
}

MotecLogPtr named(TempHome &home, const QString &name)
{
    // Null means that no record has this name. Comparing the returned pointer with an earlier one
    // tells whether the record was kept or made anew.
    for (const auto &log : *home.local().motecLogs())
        if (log->name == name)
            return log;
    return nullptr;
}

void tick(TempHome &home)
{
    // Runs one step of the watch at once, so a test does not have to wait for the timer.
    await(home.local().updateMotec());
}

// Standard output of the process while it lives, read back as text.
class StdoutCapture {
public:
    StdoutCapture()
    {
        // The file has to be open before its handle is used. What stdio still holds is flushed
        // first, so that older text goes to the real output; then descriptor 1 is saved and
        // pointed at the file. Working on the descriptor catches output however it is written.
        file_.open();
        std::fflush(stdout);
        saved_ = dup(1);
        dup2(file_.handle(), 1);
    }
    // A failing check leaves the test early, and its message must still reach the real output.
    ~StdoutCapture() { restore(); }
    QString text()
    {
        // Ends the capture: what is printed later is not in the text. Restoring first also flushes
        // stdio into the file before it is read.
        restore();
        // The redirected descriptor shares its position with the file, which stands at the end
        // after the writes.
        file_.seek(0);
        return QString::fromUtf8(file_.readAll());
    }

private:
    void restore()
    {
        // Makes a second call harmless: the destructor runs this again after text().
        if (saved_ < 0)
            return;
        // Has to come before dup2, or text still in the buffer would go to the real output and be
        // missing from the file.
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    // -1 means that nothing is redirected.
    int saved_ = -1;
};

struct Part {
    QByteArray disposition;
    // Stays empty for a part without that header.
    QByteArray contentType;
    QByteArray body;
};

// The parts of a multipart/form-data body, in order.
QList<Part> partsOf(const TestHttpServer::Request &request)
{
    const QByteArray type = request.header("content-type");
    // 9 is the length of "boundary=". Quotes around the value are dropped and the two dashes that
    // open a delimiter are added: boundary="abc" gives --abc.
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9).replace("\"", "");
    QList<Part> parts;
    qsizetype at = request.body.indexOf(boundary);
    while (at >= 0) {
        const qsizetype start = at + boundary.size();
        // Two dashes right after the delimiter mark the end of the body.
        if (request.body.mid(start, 2) == "--")
            break;
        const qsizetype headersEnd = request.body.indexOf("\r\n\r\n", start);
        // The line break before a delimiter belongs to the delimiter, not to the content.
        // Searching for both together keeps it out of the part's body.
        const qsizetype next = request.body.indexOf("\r\n" + boundary, headersEnd);
        Part part;
        // The 2 skips the line break after the delimiter. Splitting at the line feed leaves a
        // carriage return at the end of each line, which trimmed() removes.
        for (const QByteArray &line :
             request.body.mid(start + 2, headersEnd - start - 2).split('\n')) {
            const QByteArray l = line.trimmed();
            // 20 and, below, 13 are the lengths of the two header names with their colons. The
            // comparison ignores case, while the value is taken from the line as it was sent.
            if (l.toLower().startsWith("content-disposition:"))
                part.disposition = l.mid(20).trimmed();
            else if (l.toLower().startsWith("content-type:"))
                part.contentType = l.mid(13).trimmed();
        }
        // 4 is the length of the empty line after the headers, so the body starts right behind it
        // and keeps its own line breaks.
        part.body = request.body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        // Steps over the line break, so that the next round starts exactly on the delimiter.
        at = next < 0 ? -1 : next + 2;
    }
    return parts;
}

} // namespace

class TestMotec : public QObject {
    Q_OBJECT
private slots:
    void watchListsTheFolderNewestFirst()
    {
        TempHome home;
        QDir().mkpath(home.setupsFolder());
        writeLog(home, kMiddle);
        writeLog(home, kOldest);
        writeLog(home, kNewest);
        writeLog(home, QStringLiteral("session.ld")); // no date: after the dated ones
        writeLog(home, QString(kNewest).replace(QStringLiteral(".ld"),
                                                QStringLiteral(".ldx"))); // not a log
        writeLog(home, QStringLiteral(
                           "Spa-bmw_m4_gt3-1-2024.09.10-18.00.00.LD")); // upper case: not a log
        // Its name ends in "ld", so it is expected in the list below: the watch goes by the end of
        // the name and does not ask whether the entry is a file.
        QDir().mkpath(home.motecFolder() +
                      QStringLiteral("/backup-old")); // a folder ending in "ld"
        int calls = 0;
        // Connected before init(), which makes the first scan itself and sends the first signal.
        QObject::connect(&home.local(), &LocalManager::motecLogsChanged, [&] { ++calls; });

        LogCapture log;
        QVERIFY(await(home.local().init()));
        QCOMPARE(log.count(QStringLiteral("NEW MOTEC FILE DETECTED!")), 1);
        QCOMPARE(calls, 1);
        const QStringList shown = names(home);
        // The dated logs have a fixed order. The two names without a date come after them and are
        // compared as a set, since their order among themselves is left open.
        QCOMPARE(shown.mid(0, 3), QStringList({kNewest, kMiddle, kOldest}));
        QCOMPARE(QSet<QString>(shown.begin() + 3, shown.end()),
                 QSet<QString>({QStringLiteral("session.ld"), QStringLiteral("backup-old")}));
        const auto newest = named(home, kNewest);
        // Track and car come from the file name, split at the dashes; the content here is no real
        // log.
        QCOMPARE(newest->track, QStringLiteral("Spa"));
        QCOMPARE(newest->car, QStringLiteral("bmw_m4_gt3"));
        QCOMPARE(*newest->path,
                 QDir::toNativeSeparators(home.motecFolder() + QStringLiteral("/") + kNewest));
        QVERIFY(!newest->setupId);
        QCOMPARE(newest->trackWidget.kind, IconView::Kind::Asset);
        QCOMPARE(newest->trackWidget.source, QStringLiteral("tracks/Spa.png"));
        QCOMPARE(named(home, QStringLiteral("session.ld"))->getHumanName(),
                 QStringLiteral("age unknown"));

        // A tick without a change keeps the records; the list object stays the same.
        const auto list = home.local().motecLogs();
        log.clear();
        tick(home);
        QCOMPARE(log.count(QStringLiteral("NEW MOTEC FILE DETECTED!")), 0);
        // The same pointer, so the record was not built again.
        QCOMPARE(named(home, kNewest), newest);

        // One log gone and another come: the count is the same, nothing is rescanned.
        QVERIFY(QFile::remove(home.motecFolder() + QStringLiteral("/") + kOldest));
        writeLog(home, QStringLiteral("Zolder-porsche_935-1-2025.01.01-10.00.00.ld"));
        tick(home);
        QCOMPARE(log.count(QStringLiteral("NEW MOTEC FILE DETECTED!")), 0);
        QVERIFY(named(home, kOldest));

        // A new log changes the count: a rescan into the same list object.
        writeLog(home, QStringLiteral("Zandvoort-porsche_935-2-2026.01.01-10.00.00.ld"));
        tick(home);
        QCOMPARE(log.count(QStringLiteral("NEW MOTEC FILE DETECTED!")), 1);
        QCOMPARE(home.local().motecLogs(), list);
        QCOMPARE(names(home).first(),
                 QStringLiteral("Zandvoort-porsche_935-2-2026.01.01-10.00.00.ld"));
        QVERIFY(!named(home, kOldest));
        // One signal from init() and one from this rescan; the two ticks without a rescan sent
        // none.
        QCOMPARE(calls, 2);

        // A folder that cannot be listed ends the tick and leaves the lists alone.
        QVERIFY(
            QDir().rename(home.motecFolder(), home.gameFolder() + QStringLiteral("/MoTeC.moved")));
        tick(home);
        QCOMPARE(log.count(QStringLiteral("NEW MOTEC FILE DETECTED!")), 1);
        QCOMPARE(names(home).size(), 6);
    }

    void anEmptyFolderRescansAtEveryTick()
    {
        TempHome home;
        QDir().mkpath(home.setupsFolder());
        QDir().mkpath(home.motecFolder());
        int calls = 0;
        QObject::connect(&home.local(), &LocalManager::motecLogsChanged, [&] { ++calls; });
        LogCapture log;
        QVERIFY(await(home.local().init()));
        tick(home);
        tick(home);
        // One scan by init() and one by each of the two ticks. An empty folder does not count as
        // unchanged, unlike one with logs in it.
        QCOMPARE(log.count(QStringLiteral("NEW MOTEC FILE DETECTED!")), 3);
        QCOMPARE(calls, 3);
        QVERIFY(home.local().motecLogs()->isEmpty());
        // Three scans, but the uploads were asked for once: they belong to init(), not to the
        // scan.
        QCOMPARE(log.count(QStringLiteral("found 0 uploaded motec-logs")),
                 1); // loaded once per library load
    }

    void theTimerSeesANewLogWithinASecond()
    {
        TempHome home;
        QDir().mkpath(home.setupsFolder());
        writeLog(home, kOldest);
        QVERIFY(await(home.local().init()));
        QCOMPARE(names(home), QStringList({kOldest}));
        writeLog(home, kNewest);
        // Calls no tick(): the waiting runs the event loop, in which the timer of the watch fires.
        // The limit leaves half a second beyond the one second promised.
        QTRY_COMPARE_WITH_TIMEOUT(names(home), QStringList({kNewest, kOldest}), 1500);
    }

    void uploadsOfThisUserMarkTheirLogs()
    {
        // The rows cover the ways an entry can match or fail: owner id as a number, as text,
        // another owner, no setup id, and a file that is not in the folder. The oldest log has two
        // rows, and neither may mark it.
        TestHttpServer server([](const TestHttpServer::Request &r) {
            if (r.path == Protocol::kGetMotec)
                return Reply::json(R"([
                    {"owner_id": 17, "filename": "Spa-bmw_m4_gt3-5-2024.09.10-18.59.58.ld", "setup_id": "s-number"},
                    {"owner_id": "17", "filename": "Kyalami-audi_r8_lms_evo-14-2021.12.09-20.33.58.ld", "setup_id": "s-text"},
                    {"owner_id": "18", "filename": "Imola-porsche_991ii_gt3_r-2-2021.12.02-21.13.58.ld", "setup_id": "s-other"},
                    {"owner_id": "17", "filename": "Imola-porsche_991ii_gt3_r-2-2021.12.02-21.13.58.ld", "setup_id": null},
                    {"owner_id": "17", "filename": "not-here.ld", "setup_id": "s-gone"}])");
            return Reply::json("{}");
        });
        TempHome home;
        useService(home, server.url());
        // The middle part of the token is the user id, 17, with which the owner ids above are
        // compared.
        home.access().setSession(QStringLiteral("bob"), QStringLiteral("bob~17~secret"));
        QDir().mkpath(home.setupsFolder());
        for (const QString &name : {kNewest, kMiddle, kOldest})
            writeLog(home, name);
        LogCapture log;
        QVERIFY(await(home.local().init()));
        // Counts the rows received, including the three that mark nothing.
        QVERIFY(log.has(QStringLiteral("found 5 uploaded motec-logs")));
        QCOMPARE(named(home, kNewest)->setupId, std::optional<QString>(QStringLiteral("s-number")));
        QCOMPARE(named(home, kMiddle)->setupId, std::optional<QString>(QStringLiteral("s-text")));
        QVERIFY(!named(home, kOldest)->setupId);

        // The list is kept until the library loads again; a rescan gets the marks back.
        writeLog(home, QStringLiteral("Zolder-porsche_935-1-2025.01.01-10.00.00.ld"));
        tick(home);
        QCOMPARE(named(home, kNewest)->setupId, std::optional<QString>(QStringLiteral("s-number")));
        QCOMPARE(server.requestsTo(Protocol::kGetMotec).size(), 1);
        QVERIFY(await(home.local().init()));
        QCOMPARE(server.requestsTo(Protocol::kGetMotec).size(), 2);
    }

    void uploadSendsTheFourParts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("console");
        // Only 200 counts as stored and prints the service's answer. 201 is treated like an error
        // although the reply body is the same.
        QTest::newRow("200") << 200 << "{\"stored\":true}\n";
        QTest::newRow("201") << 201 << "not Uploaded!\n";
        QTest::newRow("500") << 500 << "not Uploaded!\n";
    }
    void uploadSendsTheFourParts()
    {
        QFETCH(int, status);
        TestHttpServer server(
            [&](const auto &) { return Reply::json("{\"stored\":true}", status); });
        TempHome home;
        useService(home, server.url());
        // The different ending shows whether the last bytes arrived; with it the file has 300003
        // bytes.
        const QByteArray bytes = QByteArray(300000, 'x') + "end";
        // The record is made straight from the path, without the watch. No lap file lies beside
        // the log, so there are no lap figures and four parts are sent, not five.
        const auto log = Motec_log::fromPath(writeLog(home, kNewest, bytes));
        const Setup setup(SetupFields{.name = QStringLiteral("a.json"),
                                      .content = QStringLiteral("{}"),
                                      .track = QStringLiteral("Spa"),
                                      .id = QStringLiteral("abc123")});

        QList<std::pair<qint64, qint64>> progress;
        // Has to stand before the upload, as it catches only what is printed while it exists.
        StdoutCapture console;
        await(home.catalogue().uploadMotecData(*log, setup, [&](qint64 s, qint64 t) {
            progress.append({s, t});
        }));
        QTRY_COMPARE(server.requestsTo(Protocol::kSaveMotec).size(), 1);
        // Waits until the last report says that everything was sent. The pause after it gives the
        // reply time to arrive and be printed, because text() ends the capture.
        QTRY_VERIFY(!progress.isEmpty() && progress.last().first == progress.last().second);
        QTest::qWait(100);
        QTEST(console.text(), "console");

        const auto request = server.requestsTo(Protocol::kSaveMotec).first();
        QCOMPARE(request.method, QByteArray("POST"));
        QVERIFY(request.header("content-type").startsWith("multipart/form-data"));
        const auto parts = partsOf(request);
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts[0].disposition,
                 "form-data; name=\"file\"; filename=\"" + kNewest.toUtf8() + "\"");
        QCOMPARE(parts[0].contentType, QByteArray("application/octet-stream"));
        QCOMPARE(parts[0].body, bytes);
        // The order of the parts is checked as well: after the file come the setup's id, the user
        // id and the token. Without a login the user id is -1 and the token is empty.
        const QList<std::pair<QByteArray, QByteArray>> fields = {
            {"form-data; name=\"setup\"", "abc123"},
            {"form-data; name=\"user_id\"", "-1"}, // nobody is logged in: sent all the same
            {"form-data; name=\"token\"", ""}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(parts[i + 1].disposition, fields[i].first);
            QCOMPARE(parts[i + 1].body, fields[i].second);
        }
        // The total is the size of the whole body, with delimiters and part headers, so it is
        // larger than the file.
        QCOMPARE(progress.last().second, qint64(request.body.size()));
        for (qsizetype i = 1; i < progress.size(); ++i)
            QVERIFY(progress[i].first >= progress[i - 1].first);
    }

    // A log with lap figures sends them as the part "laps" just before the token.
    void uploadCarriesTheLapFigures()
    {
        TestHttpServer server([](const auto &) { return Reply::json("{\"stored\":true}"); });
        TempHome home;
        useService(home, server.url());
        const auto log =
            Motec_log::fromPath(writePair(home, kNewest, {108020, 107312, 109870, 107990}));
        const Setup setup(SetupFields{.name = QStringLiteral("a.json"),
                                      .content = QStringLiteral("{}"),
                                      .track = QStringLiteral("Spa"),
                                      .id = QStringLiteral("abc123")});
        StdoutCapture console;
        await(home.catalogue().uploadMotecData(*log, setup, {}));
        QTRY_COMPARE(server.requestsTo(Protocol::kSaveMotec).size(), 1);

        const auto parts = partsOf(server.requestsTo(Protocol::kSaveMotec).first());
        QStringList order;
        // Takes the text between the first two quotes: form-data; name="laps" gives laps. For the
        // file part this is the name as well, since the file name comes after it.
        for (const auto &part : parts)
            order << QString::fromUtf8(part.disposition.split('"').value(1));
        QCOMPARE(order, QStringList({QStringLiteral("file"), QStringLiteral("setup"),
                                     QStringLiteral("user_id"), QStringLiteral("laps"),
                                     QStringLiteral("token")}));
        QString problem;
        const auto sent = LapSummaryJson::read(parts[3].body, &problem);
        QVERIFY2(sent, qPrintable(problem));
        // Out lap, four timed laps and in lap make six, while the times list holds the timed ones
        // alone. Lap numbers start at 1 with the out lap, so 108020 is lap 2 and the best, 107312,
        // is lap 3. As text, 107312 ms is 1:47.312.
        QCOMPARE(sent->laps, 6);
        QCOMPARE(sent->timesMs, QList<qint64>({108020, 107312, 109870, 107990}));
        QCOMPARE(sent->bestLap, 3);
        QCOMPARE(sent->figuresText(), QStringLiteral("6 laps \u00B7 best 1:47.312 (lap 3)"));
    }

    void aLogThatIsGoneSendsNothing()
    {
        TestHttpServer server([](const auto &) { return Reply::json("[]"); });
        TempHome home;
        useService(home, server.url());
        // The record is made while the file exists and still points to it after the removal, as
        // when a log is deleted between the scan and the upload.
        const auto log = Motec_log::fromPath(writeLog(home, kNewest));
        QVERIFY(QFile::remove(*log->path));
        const Setup setup(SetupFields{.name = QStringLiteral("a.json"),
                                      .content = QStringLiteral("{}"),
                                      .track = QStringLiteral("Spa"),
                                      .id = QStringLiteral("x")});
        bool progressed = false;
        LogCapture lines;
        await(home.catalogue().uploadMotecData(*log, setup,
                                               [&](qint64, qint64) { progressed = true; }));
        // Leaves time for a request that was sent in spite of the missing file to reach the
        // server.
        QTest::qWait(100);
        QVERIFY(server.requests().isEmpty());
        QVERIFY(!progressed);
        QCOMPARE(
            lines.startingWith(QStringLiteral("cannot upload ") + kNewest + QStringLiteral(": "))
                .size(),
            1);
    }

    void aLogReachesTheSetupsCreator()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        QDir().mkpath(home.setupsFolder());

        // Alice publishes a setup for everyone.
        signUp(home, QStringLiteral("alice"));
        const Setup shared(SetupFields{
            .name = QStringLiteral("league race.json"),
            .content =
                QStringLiteral("{\n\t\"carName\": \"bmw_m4_gt3\",\n\t\"trackBopType\": 3\n}"),
            .track = QStringLiteral("Spa"),
            .id = Setup::localId(
                QStringLiteral("league race.json"),
                QStringLiteral("{\n\t\"carName\": \"bmw_m4_gt3\",\n\t\"trackBopType\": 3\n}"),
                QStringLiteral("Spa"))});
        // The setup has to be on the service before its policy can be changed, and alice has to be
        // logged in for both.
        await(home.catalogue().uploadSetup(shared));
        QVERIFY(await(home.catalogue().setSharingPolicy(shared, QStringLiteral("everyone"))).ok());

        // Bob drove it and sends his log.
        signUp(home, QStringLiteral("bob"));
        const QByteArray bytes(200000, 'b');
        writeLog(home, kNewest, bytes);
        QVERIFY(await(home.local().init()));
        const auto log = named(home, kNewest);
        // The log must start without a mark, or the check after the upload would prove nothing.
        QVERIFY(log && !log->setupId);
        // Total starts at -1, and the wait below also asks for a total above 0, so a report of 0
        // of 0 does not pass for a finished upload.
        qint64 sent = 0, total = -1;
        StdoutCapture console;
        await(home.catalogue().uploadMotecData(*log, shared, [&](qint64 s, qint64 t) {
            sent = s;
            total = t;
        }));
        QTRY_VERIFY(total > 0 && sent == total);
        QTest::qWait(200);
        // The service's own answer is not fixed here; it is enough that the failure text was not
        // printed.
        QVERIFY(console.text() != QStringLiteral("not Uploaded!\n"));

        // After the next load of the library the log shows as uploaded with that setup.
        LogCapture lines;
        // The macro evaluates its expression again until it holds, so each try loads the library
        // anew and asks for the uploads again. The record is checked for null before its setup id
        // is read.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                await(home.local().init());
                return named(home, kNewest) && named(home, kNewest)->setupId == shared.id;
            }(),
            5000);
        QVERIFY(lines.has(QStringLiteral("found 1 uploaded motec-logs")));

        // Alice sees it among the setup's shared logs and can download it.
        logIn(home, QStringLiteral("alice"));
        // Asked for as alice, the creator, to show that the log bob sent reaches her.
        const auto info = await(home.catalogue().getSharingInfo(shared));
        QVERIFY(info.ok());
        QCOMPARE(info.value.sharedLogs.size(), 1);
        // The service lists the log under a name that starts with the sender's.
        QVERIFY(info.value.sharedLogs[0]->name.startsWith(QStringLiteral("bob~")));
        QVERIFY(!info.value.sharedLogs[0]->laps); // sent without figures: shown without
        // The address from motecDownloadUrl() is all this plain request carries. The manager is
        // declared before the reply, so the reply is destroyed first; the other way round the
        // manager would delete its child and the pointer would delete it again.
        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> download(manager.get(
            QNetworkRequest(QUrl(home.catalogue().motecDownloadUrl(*info.value.sharedLogs[0])))));
        QTRY_VERIFY(download->isFinished());
        // Byte for byte what bob sent, so the log passed through upload, storage and download
        // unchanged.
        QCOMPARE(download->readAll(), bytes);
    }
};

QTEST_GUILESS_MAIN(TestMotec)
#include "test_motec.moc"
