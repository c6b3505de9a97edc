// The loading chain that the login screen runs after a restored or new session.
#include "general/start_chain.h"
#include "log_capture.h"
#include "logic/catalogue_icons.h"
#include "logic/data_handler.h"
#include "logic/friends_handler.h"
#include "logic/service_protocol.h"
#include "logic/startup.h"
#include "service_fixture.h"
#include "service_process.h"
#include "temp_home.h"
#include "test_http_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;
using Reply = TestHttpServer::Reply;

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void aRestoredSessionLoadsEverythingThenOpensMySetups()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        home.generate({.setups = 12, .motecPairs = 0});
        signUp(home, "racer");
        home.restart();
        useService(home, service.url());
        QVERIFY(await(Startup::restoreSession(home.state())));

        QStringList steps;
        LogCapture log;
        await(Startup::load(home.state(), {.gameMissing = [&] { steps << "game missing"; },
                                           .openMySetups =
                                               [&] {
                                                   steps << "my setups";
                                                   QVERIFY(home.friends().friendsLoaded());
                                                   QVERIFY(!home.catalogue().allSetups().isEmpty());
                                               }}));
        QCOMPARE(steps, QStringList({"my setups"}));
        // Local, cloud, market: one scan only.
        const QStringList counts = log.startingWith("found ").filter(" setups.");
        QCOMPARE(counts.size(), 3);
        QVERIFY(counts.first().endsWith(" local setups."));
        QCOMPARE(home.catalogue().allSetups().size(), home.catalogue().localSetups().size());
        QVERIFY(!home.icons().carEntries().isEmpty());
    }

    void aMissingGameIsReportedAndTheChainGoesOn()
    {
        TempHome home; // no game folder under Documents
        QStringList steps;
        LogCapture log;
        await(Startup::load(home.state(), {.gameMissing = [&] { steps << "game missing"; },
                                           .openMySetups = [&] { steps << "my setups"; }}));
        QCOMPARE(steps, QStringList({"game missing", "my setups"}));
        QVERIFY(log.has("Could not detect ACC Setups folder, cannot load setups"));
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
        home.access().setSession("racer", "racer~1~t");
        LogCapture log;

        bool opened = false;
        await(Startup::load(home.state(), {.openMySetups = [&] { opened = true; }}));
        QVERIFY(opened);
        // One connection taken, one time-out waited for; the rest was not asked.
        QCOMPARE(server.connections(), 1);
        QCOMPARE(log.startingWith("COULDNT DOWNLOAD ").size(), 1);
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
        home.access().setSession(home.access().username(), "racer~1~t");
        LogCapture log;
        bool opened = false;
        await(Startup::load(home.state(), {.openMySetups = [&] { opened = true; }}));
        QVERIFY(opened);
        QCOMPARE(log.startingWith("COULDNT DOWNLOAD ").size(), 1);
        QCOMPARE(log.requestLog().filter(" failed (").size(), 1);
        QVERIFY(log.requestLog().filter(" not sent: offline").size() > 1);

        // A request of its own (not part of a load) is still sent.
        log.clear();
        await(home.catalogue().getSharingInfo(*home.catalogue().localSetups().first()));
        QCOMPARE(log.startingWith("COULDNT DOWNLOAD ").size(), 1);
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
        home.access().setSession(home.access().username(), "racer~1~t");
        bool opened = false;
        QTimer::singleShot(200ms, [&] { home.state().gateway().workOffline(); });
        QElapsedTimer clock;
        clock.start();
        await(Startup::load(home.state(), {.openMySetups = [&] { opened = true; }}));
        QVERIFY(opened);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(server.connections(), 1);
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
        home.access().setSession(home.access().username(), "racer~1~t");
        LogCapture log;
        bool opened = false;
        bool ended = false;
        auto chain = [&]() -> QCoro::Task<void> {
            co_await Startup::load(home.state(), {.openMySetups = [&] { opened = true; }});
            ended = true;
        };
        startChain(chain(), "test");
        QTRY_COMPARE(server.requestsTo(waitingOn).size(), 1);
        const qsizetype linesBefore = log.lines().size();
        const qsizetype requestsBefore = server.requests().size();

        home.state().close();
        QTRY_VERIFY(ended);
        QTest::qWait(100);
        QVERIFY(!opened);
        // After the close: no scan, no list taken in, nothing asked.
        const QStringList since = log.lines().mid(linesBefore);
        QVERIFY2(since.filter(QRegularExpression("^found \\d+ ")).isEmpty(),
                 qPrintable(since.join('\n')));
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
        home.access().setSession(home.access().username(), "racer~1~t");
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
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
