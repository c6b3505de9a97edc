// The catalogue as the program's state that says when it changed: overlapping loads, an
// answer the service gave shown before the reload that follows it, a load that could not
// reach the service marked as such and made good by the first answer after it, a new
// Setups folder loaded by itself, and another user's setup never published as one's own.
#include "log_capture.h"
#include "logic/data_handler.h"
#include "logic/friends_handler.h"
#include "logic/local_manager.h"
#include "logic/service_protocol.h"
#include "service_fixture.h"
#include "service_process.h"
#include "setup_helpers.h"
#include "temp_home.h"
#include "test_http_server.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using Reply = TestHttpServer::Reply;

namespace {

// A cloud list of one setup, as getMySetups.php sends it.
QByteArray cloudList(const QString &name)
{
    const QString entry = QStringLiteral("{\"content\": \"{\\\"carName\\\": "
                                         "\\\"bmw_m4_gt3\\\"}\", \"id\": \"%1\", "
                                         "\"name\": \"%1\", \"track\": \"spa\", "
                                         "\"borrowing_policy\": \"nobody\", "
                                         "\"username\": \"me\"}")
                              .arg(name);
    return (u'[' + entry + u']').toUtf8();
}

Setup record(const QString &name, const QString &car, const QString &track, int fuel)
{
    const QString text = setupContent(car, fuel);
    return Setup(SetupFields{
        .name = name, .content = text, .track = track, .id = Setup::localId(name, text, track)});
}

SetupPtr named(const SetupList &list, const QString &name)
{
    for (const auto &s : list)
        if (s->name == name)
            return s;
    return {};
}

} // namespace

class TestCatalogueState : public QObject {
    Q_OBJECT
private slots:
    // The later of two loads lands first; the earlier one, landing after it, changes
    // nothing, and the pages are told once.
    void theLoadThatStartedLastDecides()
    {
        int asked = 0;
        TestHttpServer server([&](const TestHttpServer::Request &r) {
            if (r.path == Protocol::kMySetups)
                return ++asked == 1 ? Reply::slow(800, cloudList(QStringLiteral("first.json")))
                                    : Reply::json(cloudList(QStringLiteral("second.json")));
            if (r.path == Protocol::kCarIcons)
                return Reply::json(R"({"picture": "bmw"})");
            return Reply::json("[]");
        });
        TempHome home;
        useService(home, server.url());
        home.access().setSession(QStringLiteral("me"), QStringLiteral("me~1~x"));
        home.local().setScannedSetups(std::make_shared<SetupList>());
        DataHandler &catalogue = home.catalogue();
        QSignalSpy changed(&catalogue, &DataHandler::changed);

        DataHandler::InitOptions first{.blockLocal = true};
        auto earlier = catalogue.init(std::move(first));
        // The earlier load's request is the one answered slowly: the later load starts once
        // the service has it, whatever else the machine is doing.
        QTRY_COMPARE(asked, 1);
        DataHandler::InitOptions second{.blockLocal = true};
        await(catalogue.init(std::move(second)));
        QCOMPARE(namesOf(catalogue.allSetups()), QStringList({QStringLiteral("second.json")}));
        QCOMPARE(changed.count(), 1);
        QVERIFY(catalogue.isLoading());

        await(std::move(earlier));
        QVERIFY(!catalogue.isLoading());
        QCOMPARE(namesOf(catalogue.allSetups()), QStringList({QStringLiteral("second.json")}));
        QCOMPARE(namesOf(*catalogue.cloudSetups()), QStringList({QStringLiteral("second.json")}));
        QCOMPARE(changed.count(), 1);
    }

    // Publish, the policy and taking offline: what the service took is in the catalogue at
    // once, before any reload; a refused change leaves it as it was.
    void aChangeTheServiceTookShowsAtOnce()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        QDir().mkpath(home.setupsFolder());
        const QString path =
            writeSetup(home, QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"),
                       QStringLiteral("race.json"), setupContent(QStringLiteral("bmw_m4_gt3")));
        signUp(home, QStringLiteral("driver"));
        await(home.local().init());
        DataHandler::InitOptions options{.blockLocal = true};
        await(home.catalogue().init(std::move(options)));
        DataHandler &catalogue = home.catalogue();
        const SetupPtr local = named(catalogue.allSetups(), QStringLiteral("race.json"));
        QVERIFY(local && !catalogue.isOnline(*local));
        QSignalSpy changed(&catalogue, &DataHandler::changed);

        QVERIFY(await(catalogue.uploadSetup(*local)).ok());
        QCOMPARE(changed.count(), 1);
        QVERIFY(catalogue.isOnline(*local));
        // Merged as a load merges it: the cloud copy in place of the file, with its path.
        const SetupList all = catalogue.allSetups();
        QCOMPARE(all.size(), 1);
        QVERIFY(all[0] != local);
        QCOMPARE(all[0]->path, std::optional<QString>(QDir::toNativeSeparators(path)));

        QVERIFY(await(catalogue.setSharingPolicy(*local, QStringLiteral("friends"))).ok());
        QVERIFY(catalogue.isShared(*local));
        QVERIFY(await(catalogue.takeOfflineSetup(*local)).ok());
        QVERIFY(!catalogue.isOnline(*local));
        QCOMPARE(namesOf(catalogue.allSetups()), QStringList({QStringLiteral("race.json")}));
        QCOMPARE(catalogue.allSetups()[0], local);

        // What a reload brings agrees.
        await(home.catalogue().init());
        QVERIFY(!catalogue.isOnline(*local));

        // Refused: nothing changes.
        home.access().setSession(QStringLiteral("driver"), QStringLiteral("driver~999~forged"));
        changed.clear();
        QVERIFY(!await(catalogue.uploadSetup(*local)).ok());
        QVERIFY(!catalogue.isOnline(*local));
        QCOMPARE(changed.count(), 0);
    }

    // A start while the service cannot be reached: the lists are marked as not the
    // service's, and the friends list as not loaded. The first exchange that gets an answer
    // after that loads everything again, friends included, and the friends-only setups of
    // a friend come back.
    void theFirstAnswerAfterOfflineLoadsEverything()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        QDir().mkpath(home.setupsFolder());
        signUp(home, QStringLiteral("bob"));
        const Setup pals = record(QStringLiteral("pals.json"), QStringLiteral("bmw_m4_gt3"),
                                  QStringLiteral("spa"), 1);
        QVERIFY(await(home.catalogue().uploadSetup(pals)).ok());
        QVERIFY(await(home.catalogue().setSharingPolicy(pals, QStringLiteral("friends"))).ok());
        signUp(home, QStringLiteral("alice"));
        QCOMPARE(await(home.friends().addFriend(QStringLiteral("bob"))), QString());
        logIn(home, QStringLiteral("bob"));
        await(home.friends().init());
        await(home.friends().changeStatus(home.friends().friends().first(), Status::accepted));
        logIn(home, QStringLiteral("alice"));
        home.friends().forget();

        home.state().config().serviceUrl = deadServiceUrl();
        await(home.local().init());
        DataHandler::InitOptions options{.blockLocal = true};
        await(home.catalogue().init(std::move(options)));
        await(home.friends().init());
        DataHandler &catalogue = home.catalogue();
        QVERIFY(home.state().gateway().offline());
        QVERIFY(catalogue.offline());
        QCOMPARE(catalogue.marketSource(), ListSource::Unreachable);
        QVERIFY(catalogue.marketSetups().isEmpty());
        QVERIFY(home.friends().needsReload());

        // Back: one answered request, and the rest follows by itself.
        home.state().config().serviceUrl = service.url();
        LogCapture log;
        QSignalSpy changed(&catalogue, &DataHandler::changed);
        await(home.access().getVersionInfo());
        QVERIFY(!home.state().gateway().offline());
        QTRY_VERIFY(!catalogue.offline() && !catalogue.isLoading() &&
                    !home.friends().needsReload());
        QCOMPARE(catalogue.marketSource(), ListSource::Service);
        QVERIFY(named(catalogue.marketSetups(), QStringLiteral("pals.json")));
        QCOMPARE(home.friends().friendsAccepted().size(), 1);
        QVERIFY(changed.count() >= 1);
        QVERIFY(log.has(QStringLiteral("the service answers again: loading everything")));
    }

    // Whose setup it is decides, whatever is asked: an installed copy of another user's
    // marketplace setup is not sent as the user's own.
    void anotherUsersSetupIsNeverPublishedAsOnesOwn()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        QDir().mkpath(home.setupsFolder());
        const Setup theirs = record(QStringLiteral("dave.json"), QStringLiteral("audi_r8_lms"),
                                    QStringLiteral("monza"), 7);
        signUp(home, QStringLiteral("dave"));
        QVERIFY(await(home.catalogue().uploadSetup(theirs)).ok());
        QVERIFY(await(home.catalogue().setSharingPolicy(theirs, QStringLiteral("everyone"))).ok());
        signUp(home, QStringLiteral("alice"));
        writeSetup(home, QStringLiteral("audi_r8_lms"), QStringLiteral("monza"),
                   QStringLiteral("dave.json"), theirs.content);
        await(home.catalogue().init());
        const SetupPtr installed = named(home.catalogue().allSetups(), QStringLiteral("dave.json"));
        QVERIFY(installed && home.catalogue().isOther(*installed));
        QCOMPARE(installed->username, std::optional<QString>(QStringLiteral("dave")));

        LogCapture log;
        QVERIFY(!await(home.catalogue().uploadSetup(*installed)).ok());
        QVERIFY(log.requestLog().filter(QString::fromLatin1(Protocol::kSaveSetup)).isEmpty());
        await(home.catalogue().init());
        QVERIFY(!home.catalogue().isOnline(*installed));
    }

    // Another Setups folder chosen in the settings after the start is loaded at once.
    void aNewSetupsFolderIsLoadedByItself()
    {
        TempHome home;
        QDir().mkpath(home.setupsFolder());
        writeSetup(home, QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"),
                   QStringLiteral("first.json"), setupContent(QStringLiteral("bmw_m4_gt3")));
        await(home.local().init());
        DataHandler::InitOptions options{.blockLocal = true};
        await(home.catalogue().init(std::move(options)));
        QCOMPARE(namesOf(home.catalogue().allSetups()),
                 QStringList({QStringLiteral("first.json")}));

        const QString other = home.path() + QStringLiteral("/other/Setups");
        home.writeFile(QStringLiteral("other/Setups/audi_r8_lms/monza/moved.json"),
                       setupContent(QStringLiteral("audi_r8_lms")).toUtf8());
        QSignalSpy changed(&home.catalogue(), &DataHandler::changed);
        home.settings().updateSetting(QStringLiteral("setup_path"), other);
        QTRY_COMPARE(namesOf(home.catalogue().allSetups()),
                     QStringList({QStringLiteral("moved.json")}));
        QCOMPARE(*home.local().setupsFolder(), other);
        QVERIFY(changed.count() >= 1);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueState)
#include "test_catalogue_state.moc"
