// The loading chain that the login screen runs after a restored or new session.
#include "log_capture.h"
#include "logic/data_handler.h"
#include "logic/friends_handler.h"
#include "logic/startup.h"
#include "service_fixture.h"
#include "service_process.h"
#include "temp_home.h"

#include <QDir>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void aRestoredSessionLoadsEverythingThenOpensMySetups()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        home.generate({.setups = 12, .motecPairs = 0});
        signUp("racer");
        home.restart();
        useService(home, service.url());
        QVERIFY(await(Startup::restoreSession()));

        QStringList steps;
        LogCapture log;
        await(Startup::load({.gameMissing = [&] { steps << "game missing"; },
                             .openMySetups =
                                 [&] {
                                     steps << "my setups";
                                     QVERIFY(FriendsHandler::friendsLoaded());
                                     QVERIFY(!DataHandler::allSetups().isEmpty());
                                 }}));
        QCOMPARE(steps, QStringList({"my setups"}));
        // Local, cloud, market: one scan only.
        const QStringList counts = log.startingWith("found ").filter(" setups.");
        QCOMPARE(counts.size(), 3);
        QVERIFY(counts.first().endsWith(" local setups."));
        QCOMPARE(DataHandler::allSetups().size(), DataHandler::localSetups().size());
        QVERIFY(!DataHandler::carEntries().isEmpty());
    }

    void aMissingGameIsReportedAndTheChainGoesOn()
    {
        TempHome home; // no game folder under Documents
        QStringList steps;
        LogCapture log;
        await(Startup::load({.gameMissing = [&] { steps << "game missing"; },
                             .openMySetups = [&] { steps << "my setups"; }}));
        QCOMPARE(steps, QStringList({"game missing", "my setups"}));
        QVERIFY(log.has("Could not detect ACC Setups folder, cannot load setups"));
        QVERIFY(DataHandler::allSetups().isEmpty());
        QVERIFY(!DataHandler::cloudSetups()); // the catalogue stopped before loading
        QVERIFY(FriendsHandler::friendsLoaded());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
