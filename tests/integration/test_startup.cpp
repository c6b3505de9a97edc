// The loading chain that the login screen runs after a restored or new session.
#include "general/start_chain.h"
#include "log_capture.h"
#include "logic/catalogue_icons.h"
#include "logic/data_handler.h"
#include "logic/friends_handler.h"
#include "logic/service_protocol.h"
#include "logic/settings_handler.h"
#include "logic/startup.h"
#include "service_fixture.h"
#include "service_process.h"
#include "temp_home.h"
#include "test_http_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;
using Reply = TestHttpServer::Reply;

namespace {

QJsonObject setupEntry(const QString &id, const QString &car, const QString &track,
                       const QString &policy, const QString &user)
{
    const QString content = QStringLiteral("{\"carName\": \"%1\", \"id\": \"%2\"}").arg(car, id);
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), id + QStringLiteral(".json")},
            {QStringLiteral("track"), track},
            {QStringLiteral("content"), content},
            {QStringLiteral("borrowing_policy"), policy},
            {QStringLiteral("username"), user}};
}

QByteArray jsonOf(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// A service for the start: own setups of two cars of their own, a marketplace of others'
// setups (one friends-only setup of a friend, one of a stranger) with cars of its own, a
// friends list, and a picture for every car. `failing` names a path, or "car:NAME" for
// one car's picture, whose request is cut off (or refused with 500 when `refused`).
// Reordered: the lists come late and the pictures in reverse order of their requests.
TestHttpServer::Responder startService(const QString &failing, bool refused, bool reordered)
{
    const QByteArray cloud = jsonOf(
        {setupEntry(QStringLiteral("c1"), QStringLiteral("cloud_car_b"), QStringLiteral("monza"),
                    QStringLiteral("nobody"), QStringLiteral("racer")),
         setupEntry(QStringLiteral("c2"), QStringLiteral("cloud_car_a"), QStringLiteral("spa"),
                    QStringLiteral("everyone"), QStringLiteral("racer")),
         setupEntry(QStringLiteral("c3"), QStringLiteral("cloud_car_b"), QStringLiteral("imola"),
                    QStringLiteral("friends"), QStringLiteral("racer"))});
    const QByteArray market = jsonOf(
        {setupEntry(QStringLiteral("m1"), QStringLiteral("market_car_z"), QStringLiteral("zolder"),
                    QStringLiteral("everyone"), QStringLiteral("pal")),
         setupEntry(QStringLiteral("m2"), QStringLiteral("cloud_car_a"), QStringLiteral("spa"),
                    QStringLiteral("friends"), QStringLiteral("pal")),
         setupEntry(QStringLiteral("m3"), QStringLiteral("market_car_y"), QStringLiteral("misano"),
                    QStringLiteral("friends"), QStringLiteral("stranger")),
         setupEntry(QStringLiteral("m4"), QStringLiteral("market_car_x"),
                    QStringLiteral("brands_hatch"), QStringLiteral("everyone"),
                    QStringLiteral("other")),
         setupEntry(QStringLiteral("c2"), QStringLiteral("cloud_car_a"), QStringLiteral("spa"),
                    QStringLiteral("everyone"), QStringLiteral("racer"))});
    const QByteArray friends =
        jsonOf({QJsonObject{{QStringLiteral("user_id"), QStringLiteral("7")},
                            {QStringLiteral("id"), QStringLiteral("70")},
                            {QStringLiteral("status"), QStringLiteral("1")},
                            {QStringLiteral("username"), QStringLiteral("pal")},
                            {QStringLiteral("last_change"), QStringLiteral("2024-01-01")}}});
    auto order = std::make_shared<int>(0);
    return [=](const TestHttpServer::Request &r) {
        QString key = QString::fromUtf8(r.path);
        QByteArray body = "[]";
        int delay = reordered ? 150 : 0;
        if (r.path == Protocol::kCarIcons) {
            const QString car = r.form().value(0).second;
            key = QStringLiteral("car:") + car;
            body = QStringLiteral("{\"picture\": \"%1_pic\"}").arg(car).toUtf8();
            delay = reordered ? std::max(0, 120 - 10 * (*order)++) : 0;
        } else if (r.path == Protocol::kMySetups) {
            body = cloud;
        } else if (r.path == Protocol::kMarketSetups) {
            body = market;
            delay = reordered ? 250 : 0;
        } else if (r.path == Protocol::kGetFriends) {
            body = friends;
        }
        if (key == failing)
            return refused ? Reply::json("{}", 500) : Reply::drop();
        Reply reply = Reply::json(body);
        reply.delayMs = delay;
        return reply;
    };
}

// What a start leaves behind, as far as the user or the log can tell.
struct StartResult {
    QStringList all, cloud, market, carEntries, trackEntries, friends, lines;
    QString preferredCar;
    bool opened = false;
};

QStringList describe(const SetupList &list)
{
    QStringList out;
    for (const SetupPtr &s : list)
        out << QStringList{s->name,
                           s->id,
                           s->track,
                           s->getCarString(),
                           s->username.value_or(QStringLiteral("-")),
                           s->borrowingPolicy,
                           s->path.value_or(QStringLiteral("-")),
                           s->carWidget.source,
                           s->trackWidget.source}
                   .join(u'|');
    return out;
}

QStringList describe(const QList<FilterEntry> &entries)
{
    QStringList out;
    for (const FilterEntry &e : entries)
        out << e.value + QStringLiteral("|") + e.label + QStringLiteral("|") + e.icon.source;
    return out;
}

// One start from a saved session, its requests sent side by side or one after the other.
StartResult startOnce(TempHome &home, const QString &url, bool askingAhead)
{
    QDir(home.cacheFolder()).removeRecursively(); // no reply kept from the other start
    home.restart();
    useService(home, url);
    home.access().setSession(QStringLiteral("racer"), QStringLiteral("racer~1~t"));
    home.state().settings().updateSetting(QStringLiteral("preferred_car"),
                                          QStringLiteral("no_such_car"));
    home.state().gateway().setAskingAhead(askingAhead);
    StartResult result;
    LogCapture log;
    await(Startup::load(home.state(), {.openMySetups = [&] { result.opened = true; }}));
    DataHandler &catalogue = home.catalogue();
    result.all = describe(catalogue.allSetups());
    result.cloud = describe(catalogue.cloudSetups().value_or(SetupList()));
    result.market = describe(catalogue.marketSetups());
    result.carEntries = describe(home.icons().carEntries());
    result.trackEntries = describe(home.icons().trackEntries());
    for (const Friend &f : home.friends().friends())
        result.friends << f.username;
    result.preferredCar =
        home.state().settings().getSetting(QStringLiteral("preferred_car")).value.toString();
    result.lines = log.withoutRequestLog();
    return result;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void aRestoredSessionLoadsEverythingThenOpensMySetups()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        home.generate({.setups = 12, .motecPairs = 0});
        signUp(home, QStringLiteral("racer"));
        home.restart();
        useService(home, service.url());
        QVERIFY(await(Startup::restoreSession(home.state())));

        QStringList steps;
        LogCapture log;
        await(Startup::load(home.state(),
                            {.gameMissing = [&] { steps << QStringLiteral("game missing"); },
                             .openMySetups =
                                 [&] {
                                     steps << QStringLiteral("my setups");
                                     QVERIFY(home.friends().friendsLoaded());
                                     QVERIFY(!home.catalogue().allSetups().isEmpty());
                                 }}));
        QCOMPARE(steps, QStringList({QStringLiteral("my setups")}));
        // Local, cloud, market: one scan only.
        const QStringList counts =
            log.startingWith(QStringLiteral("found ")).filter(QStringLiteral(" setups."));
        QCOMPARE(counts.size(), 3);
        QVERIFY(counts.first().endsWith(QStringLiteral(" local setups.")));
        QCOMPARE(home.catalogue().allSetups().size(), home.catalogue().localSetups().size());
        QVERIFY(!home.icons().carEntries().isEmpty());
    }

    void aMissingGameIsReportedAndTheChainGoesOn()
    {
        TempHome home; // no game folder under Documents
        QStringList steps;
        LogCapture log;
        await(Startup::load(home.state(),
                            {.gameMissing = [&] { steps << QStringLiteral("game missing"); },
                             .openMySetups = [&] { steps << QStringLiteral("my setups"); }}));
        QCOMPARE(steps, QStringList({QStringLiteral("game missing"), QStringLiteral("my setups")}));
        QVERIFY(log.has(QStringLiteral("Could not detect ACC Setups folder, cannot load setups")));
        QVERIFY(home.catalogue().allSetups().isEmpty());
        QVERIFY(!home.catalogue().cloudSetups()); // the catalogue stopped before loading
        QVERIFY(home.friends().friendsLoaded());
    }

    // A service that takes the connection and then says nothing: the start waits for one
    // time-out, not one per request, and reaches My Setups with what is local.
    void aSilentServiceCostsOneTimeoutPerLoad()
    {
        TestHttpServer server;
        server.setSilent(true);
        TempHome home;
        home.state().config().transferTimeout = 500ms;
        useService(home, server.url());
        home.generate({.setups = 30, .motecPairs = 3});
        home.access().setSession(QStringLiteral("racer"), QStringLiteral("racer~1~t"));
        LogCapture log;

        bool opened = false;
        await(Startup::load(home.state(), {.openMySetups = [&] { opened = true; }}));
        QVERIFY(opened);
        // One time-out waited for; nothing asked after it. What was asked ahead of it ends with
        // it, and nothing lingers past the load. (How many connections those took depends on the
        // order their time-outs fired in, so the count is not checked.)
        QVERIFY(server.connections() >= 1);
        QCOMPARE(log.startingWith(QStringLiteral("COULDNT DOWNLOAD ")).size(), 1);
        const QStringList requests = log.requestLog();
        const qsizetype gaveUp =
            requests.indexOf(QRegularExpression(QStringLiteral(".*cannot be reached.*")));
        QVERIFY(gaveUp >= 0);
        for (const QString &line : requests.mid(gaveUp + 1))
            QVERIFY2(line.endsWith(QStringLiteral(" not sent: offline")) ||
                         line.contains(QStringLiteral(" failed (")),
                     qPrintable(line));
        QTest::qWait(3 * 500);
        QCOMPARE(log.requestLog().size(), requests.size());
        QVERIFY(home.state().gateway().offline());
        QCOMPARE(home.catalogue().allSetups().size(), home.catalogue().localSetups().size());
        QVERIFY(!home.catalogue().localSetups().isEmpty());
        // No car was asked for: every one is asked again at the next load.
        QVERIFY(home.icons().carnames().keys.isEmpty());

        // The service is back: the next load (the refresh button's) asks it again.
        server.setSilent(false);
        server.setResponder([](const TestHttpServer::Request &r) {
            if (r.path == "/tuneshelf/getCarIcons.php")
                return Reply::json(R"({"picture": "car"})");
            return Reply::json("[]");
        });
        await(home.catalogue().init());
        QVERIFY(!home.state().gateway().offline());
        QVERIFY(!server.requestsTo("/tuneshelf/getCarIcons.php").isEmpty());
        QVERIFY(!home.icons().carnames().keys.isEmpty());
    }

    void aRefusingServiceIsAskedOncePerLoad()
    {
        TempHome home;
        useService(home, deadServiceUrl());
        home.generate({.setups = 30, .motecPairs = 3});
        home.access().setSession(home.access().username(), QStringLiteral("racer~1~t"));
        LogCapture log;
        bool opened = false;
        await(Startup::load(home.state(), {.openMySetups = [&] { opened = true; }}));
        QVERIFY(opened);
        QCOMPARE(log.startingWith(QStringLiteral("COULDNT DOWNLOAD ")).size(), 1);
        // The request log shows the wire: what was asked at once was refused at once.
        QVERIFY(!log.requestLog().filter(QStringLiteral(" failed (")).isEmpty());
        QVERIFY(log.requestLog().filter(QStringLiteral(" not sent: offline")).size() > 1);

        // A request of its own (not part of a load) is still sent.
        log.clear();
        await(home.catalogue().getSharingInfo(*home.catalogue().localSetups().first()));
        QCOMPARE(log.startingWith(QStringLiteral("COULDNT DOWNLOAD ")).size(), 1);
    }

    // "Work offline" while the start waits on a service that never answers: the start goes
    // on at once, without the time-out.
    void workingOfflineEndsTheWait()
    {
        TestHttpServer server;
        server.setSilent(true);
        TempHome home; // the default time-out of 30 s
        useService(home, server.url());
        home.generate({.setups = 10, .motecPairs = 0});
        home.access().setSession(home.access().username(), QStringLiteral("racer~1~t"));
        bool opened = false;
        QTimer::singleShot(200ms, [&] { home.state().gateway().workOffline(); });
        QElapsedTimer clock;
        clock.start();
        await(Startup::load(home.state(), {.openMySetups = [&] { opened = true; }}));
        QVERIFY(opened);
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY2(server.connections() >= 1 &&
                     server.connections() <= NetworkGateway::kMostConnections,
                 qPrintable(QString::number(server.connections())));
        QVERIFY(home.state().gateway().offline());
    }

    // The window closes while the start waits on a service that never answers: the chain
    // stops at its next step, so no scan, request or hook runs after the close, and the
    // state goes without anything left running on it.
    void closingWhileTheStartWaitsStartsNothingMore_data()
    {
        QTest::addColumn<QByteArrayList>("answered"); // the requests answered; the rest hang
        QTest::addColumn<QByteArray>("waitingOn");
        QTest::newRow("waiting on the logs' car icons, before the scan")
            << QByteArrayList() << QByteArray(Protocol::kCarIcons);
        QTest::newRow("waiting on the own list, after the scan")
            << QByteArrayList{Protocol::kCarIcons, Protocol::kGetMotec}
            << QByteArray(Protocol::kMySetups);
    }
    void closingWhileTheStartWaitsStartsNothingMore()
    {
        QFETCH(QByteArrayList, answered);
        QFETCH(QByteArray, waitingOn);
        TestHttpServer server([&](const TestHttpServer::Request &r) {
            return answered.contains(r.path) ? Reply::json("[]") : Reply::hang();
        });
        TempHome home;
        useService(home, server.url());
        home.generate({.setups = 20, .motecPairs = 2});
        home.access().setSession(home.access().username(), QStringLiteral("racer~1~t"));
        LogCapture log;
        bool opened = false;
        bool ended = false;
        auto chain = [&]() -> QCoro::Task<void> {
            co_await Startup::load(home.state(), {.openMySetups = [&] { opened = true; }});
            ended = true;
        };
        startChain(chain(), "test");
        // (The cars' pictures of the scanned files may be asked beside those of the logs.)
        QTRY_VERIFY(!server.requestsTo(waitingOn).isEmpty());
        const qsizetype linesBefore = log.lines().size();

        home.state().close();
        QTRY_VERIFY(ended);
        QTest::qWait(100);
        QVERIFY(!opened);
        // Requests sent side by side before the close may still arrive; none after it.
        const qsizetype requestsBefore = server.requests().size();
        // After the close: no scan, no list taken in, nothing asked.
        const QStringList since = log.lines().mid(linesBefore);
        QVERIFY2(since.filter(QRegularExpression(QStringLiteral("^found \\d+ "))).isEmpty(),
                 qPrintable(since.join(u'\n')));
        QCOMPARE(server.requests().size(), requestsBefore);
        QVERIFY(home.state().closing());
        QVERIFY(!await(home.state().local().init()));
        QCOMPARE(server.requests().size(), requestsBefore);
    }

    // Chosen before the loading began (while the session was restored), the choice holds
    // for the start's load; the refresh button's load asks the service again.
    void workingOfflineBeforeTheLoadHoldsForIt()
    {
        TestHttpServer server([](const auto &) { return Reply::json("[]"); });
        TempHome home;
        useService(home, server.url());
        home.generate({.setups = 5, .motecPairs = 0});
        home.access().setSession(home.access().username(), QStringLiteral("racer~1~t"));
        home.state().gateway().workOffline();
        bool opened = false;
        await(Startup::load(home.state(), {.openMySetups = [&] { opened = true; }}));
        QVERIFY(opened);
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(home.catalogue().allSetups().size(), home.catalogue().localSetups().size());
        QVERIFY(!home.catalogue().localSetups().isEmpty());

        await(home.catalogue().init());
        QVERIFY(!server.requests().isEmpty());
        QVERIFY(!home.state().gateway().offline());
    }

    // The requests of the start go out side by side; their replies are taken in the
    // order the requests went out one after the other before, so everything comes out the
    // same: the lists, the filter entries, the log and the preferred car.
    void aParallelStartEndsLikeASequentialOne_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("reordered");
        QTest::newRow("all answered") << QString() << false << false;
        QTest::newRow("all answered, replies reordered") << QString() << false << true;
        QTest::newRow("a cloud car's picture refused") << "car:cloud_car_a" << true << true;
        QTest::newRow("a cloud car's picture cut off") << "car:cloud_car_a" << false << true;
        QTest::newRow("a marketplace car's picture cut off")
            << QStringLiteral("car:market_car_x") << false << true;
        QTest::newRow("own setups cut off")
            << QString::fromLatin1(Protocol::kMySetups) << false << true;
        QTest::newRow("marketplace cut off")
            << QString::fromLatin1(Protocol::kMarketSetups) << false << true;
        QTest::newRow("marketplace refused")
            << QString::fromLatin1(Protocol::kMarketSetups) << true << false;
    }

    void aParallelStartEndsLikeASequentialOne()
    {
        QFETCH(QString, failing);
        QFETCH(bool, refused);
        QFETCH(bool, reordered);
        TestHttpServer server(startService(failing, refused, reordered));
        TempHome home;
        home.generate({.setups = 10, .motecPairs = 0});

        // The first start also saves the Setups folder it found; the two compared are later.
        startOnce(home, server.url(), false);
        const int before = server.connections();
        const StartResult sequential = startOnce(home, server.url(), false);
        const int sequentialConnections = server.connections() - before;
        const StartResult parallel = startOnce(home, server.url(), true);
        const int parallelConnections = server.connections() - before - sequentialConnections;

        QVERIFY(sequential.opened && parallel.opened);
        QVERIFY(!sequential.all.isEmpty());
        QCOMPARE(parallel.all, sequential.all);
        QCOMPARE(parallel.cloud, sequential.cloud);
        QCOMPARE(parallel.market, sequential.market);
        QCOMPARE(parallel.carEntries, sequential.carEntries);
        QCOMPARE(parallel.trackEntries, sequential.trackEntries);
        QCOMPARE(parallel.friends, sequential.friends);
        QCOMPARE(parallel.preferredCar, sequential.preferredCar);
        QCOMPARE(parallel.lines, sequential.lines);
        // The one failure in transport is met once; the load asks nothing after it.
        const bool cutOff = !failing.isEmpty() && !refused;
        QCOMPARE(parallel.lines.filter(QStringLiteral("COULDNT DOWNLOAD ")).size(), cutOff ? 1 : 0);
        // One after the other, one kept-alive connection does (nothing follows a cut-off);
        // side by side, the requests took several.
        QCOMPARE(sequentialConnections, 1);
        QVERIFY2(parallelConnections > 2, qPrintable(QString::number(parallelConnections)));
    }

    // A reply asked ahead that came whole as far as HTTP can tell, but with a JSON body cut
    // short (a neighbour's bytes handed over as complete), is not taken: the request is sent
    // again in its turn, and the start ends as one whose replies all came whole.
    void aDamagedReplyAskedAheadIsAskedAgainInItsTurn_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("cutAfter"); // bytes kept of the whole body; -N: all but N
        QTest::newRow("marketplace cut inside a string")
            << QByteArray(Protocol::kMarketSetups) << 40;
        QTest::newRow("marketplace cut after a whole element")
            << QByteArray(Protocol::kMarketSetups) << -1;
        QTest::newRow("own setups cut after a whole element")
            << QByteArray(Protocol::kMySetups) << -1;
        QTest::newRow("friends cut before a closing bracket")
            << QByteArray(Protocol::kGetFriends) << -2;
    }
    void aDamagedReplyAskedAheadIsAskedAgainInItsTurn()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, cutAfter);
        const auto whole = startService({}, false, false);
        auto damaged = std::make_shared<int>(0);
        TestHttpServer server([&, damaged](const TestHttpServer::Request &r) {
            Reply reply = whole(r);
            if (r.path == path && (*damaged)++ == 0) {
                const qsizetype keep = cutAfter >= 0 ? cutAfter : reply.body.size() + cutAfter;
                reply.body = reply.body.left(keep);
            }
            return reply;
        });
        TempHome home;
        home.generate({.setups = 10, .motecPairs = 0});
        startOnce(home, server.url(), false); // saves the Setups folder it found
        const StartResult sequential = startOnce(home, server.url(), false);

        *damaged = 0;
        const qsizetype before = server.requestsTo(path).size();
        LogCapture log;
        const StartResult parallel = startOnce(home, server.url(), true);
        QVERIFY(parallel.opened);
        QCOMPARE(parallel.all, sequential.all);
        QCOMPARE(parallel.cloud, sequential.cloud);
        QCOMPARE(parallel.market, sequential.market);
        QCOMPARE(parallel.carEntries, sequential.carEntries);
        QCOMPARE(parallel.friends, sequential.friends);
        QCOMPARE(parallel.lines, sequential.lines);
        QCOMPARE(server.requestsTo(path).size() - before, qsizetype(2));
        QCOMPARE(log.requestLog().filter(QStringLiteral(" damaged: ")).size(), 1);
        QVERIFY(!home.state().gateway().offline());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
