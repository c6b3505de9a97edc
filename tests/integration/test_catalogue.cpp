// The setup catalogue: local files merged with the user's cloud setups, the marketplace
// and its friends filter, the four questions, publishing and sharing, against the
// reference service and, for replies it never gives, a test server.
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
#include <QTest>

using Reply = TestHttpServer::Reply;

namespace {

// Uses mkpath(), which creates missing parents and also succeeds when the folder already exists.
// Tests that need a scan of local files call this before catalogue().init().
void makeGameFolders(TempHome &home)
{
    QDir().mkpath(home.setupsFolder());
    QDir().mkpath(home.motecFolder());
}

// Returns the first match in the list left by the latest load, so init() must have run first and
// the lookup must be repeated after a reload to get the current object. It throws instead of
// returning null, which lets callers dereference the result at once. When two files share a name,
// only the first can be reached this way.
SetupPtr localNamed(TempHome &home, const QString &name)
{
    for (const auto &s : home.catalogue().localSetups())
        if (s->name == name)
            return s;
    throw std::runtime_error("no local setup " + name.toStdString());
}

// Publishes a setup as the logged-in user under a given id.
void publishAs(TempHome &home, const QString &id, const Setup &s, const QString &policy = {})
{
    // These are the fields uploadSetup() is expected to send in publishingSendsTheSetupsFields,
    // except that the id is the test's choice and not the setup's own. The user id comes from the
    // session, so the publishing user must be logged in at this moment.
    FormFields fields{{QStringLiteral("id"), id},
                      {QStringLiteral("user_id"), QString::number(home.access().userId())},
                      {QStringLiteral("track"), s.track},
                      {QStringLiteral("car"), s.getCarString()},
                      {QStringLiteral("name"), s.name},
                      {QStringLiteral("content"), s.content}};
    await(home.access().requestList(Protocol::kSaveSetup, fields));
    // The policy has to be set on the published record, so a temporary setup carries the id used
    // above. For "pal friends.json", s.id would be the name while the record is stored as "p1".
    // Without a policy the record keeps the service's default, which the first test sees as
    // "nobody".
    if (!policy.isEmpty())
        await(home.catalogue().setSharingPolicy(
            Setup(SetupFields{.name = s.name, .content = s.content, .track = s.track, .id = id}),
            policy));
}

// The name doubles as the id and the track is fixed to monza. When the result is passed to
// publishAs(), its id, user and policy are not sent, which is why those callers leave the last two
// empty.
SetupPtr market(const QString &name, const QString &user, const QString &policy,
                const QString &text)
{
    return std::make_shared<Setup>(SetupFields{.name = name,
                                               .content = text,
                                               .track = QStringLiteral("monza"),
                                               .id = name,
                                               .username = user,
                                               .borrowingPolicy = policy});
}

} // namespace

// Each test has its own TempHome and, where it needs one, its own server, so no account, file or
// setting passes from one test to the next. The server is declared before the home and is
// therefore destroyed after it. Loads are asynchronous: the lists are read only after await() has
// returned.
class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    // Follows one file through four states: local only, published, shared with friends, and taken
    // offline. The pointer from the first load is kept as the question's subject throughout, so
    // isOnline(), isShared() and isOther() must recognise a setup object that came from an earlier
    // load.
    void aPublishedLocalSetupIsListedOnceAsItsCloudCopy()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        makeGameFolders(home);
        const QString path =
            writeSetup(home, QStringLiteral("bmw_m4_gt3"), QStringLiteral("Spa"),
                       QStringLiteral("Race.json"), setupContent(QStringLiteral("bmw_m4_gt3")));
        writeSetup(home, QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                   QStringLiteral("alpha.json"), setupContent(QStringLiteral("bmw_m4_gt3"), 10));
        signUp(home, QStringLiteral("driver"));
        await(home.catalogue().init());
        // The expected order is not that of a plain character comparison, in which the capital R
        // (82) would come before the small a (97).
        QCOMPARE(namesOf(home.catalogue().allSetups()),
                 QStringList({QStringLiteral("alpha.json"), QStringLiteral("Race.json")}));
        const SetupPtr local = localNamed(home, QStringLiteral("Race.json"));
        QVERIFY(home.catalogue().isLocal(*local) && !home.catalogue().isOnline(*local));

        // Created only after the first load, so the counts checked below belong to the reload; the
        // first load also had two local files.
        LogCapture log;
        await(home.catalogue().uploadSetup(*local));
        await(home.catalogue().init());
        const SetupList all = home.catalogue().allSetups();
        QCOMPARE(namesOf(all), QStringList({QStringLiteral("Race.json"),
                                            QStringLiteral("alpha.json")})); // cloud first
        QVERIFY(all[0] != local);                                            // the cloud record
        // The upload sends the local setup's id and the service hands it back, so file and cloud
        // record can be matched by id. The case where the ids differ is tested in
        // anIdenticalCloudSetupWithAnotherIdIsLogged.
        QCOMPARE(all[0]->id, local->id);
        // No path is among the fields sent to the service, so the cloud record can only have got
        // it from the matching local file.
        QCOMPARE(all[0]->path, std::optional<QString>(path));
        QCOMPARE(all[0]->borrowingPolicy, QStringLiteral("nobody"));
        // The cloud record shares the content of the file scanned by this load.
        QCOMPARE(all[0]->content.constData(),
                 localNamed(home, QStringLiteral("Race.json"))->content.constData());
        // constData() yields the address of the text, so this compares buffers and not characters:
        // an equal name in a buffer of its own would fail. Calling data() instead could detach a
        // shared string and spoil the comparison.
        QCOMPARE(all[0]->name.constData(),
                 localNamed(home, QStringLiteral("Race.json"))->name.constData());
        QCOMPARE(all[0]->track.constData(),
                 localNamed(home, QStringLiteral("Race.json"))->track.constData());
        // The questions are crossed on purpose: the local object is asked whether it is online,
        // and the cloud record whether it is local.
        QVERIFY(home.catalogue().isOnline(*local) && home.catalogue().isLocal(*all[0]));
        // Published does not mean shared: with the policy "nobody" the setup is online, yet
        // isShared() must say no.
        QVERIFY(!home.catalogue().isShared(*local));
        QVERIFY(log.has(QStringLiteral("found 2 local setups.")));
        QVERIFY(log.has(QStringLiteral("found 1 cloud setups.")));
        QVERIFY(log.has(
            QStringLiteral("found 1 market setups."))); // the service lists the user's own setup
        QVERIFY(log.startingWith(QStringLiteral("FOUND IDENTICAL")).isEmpty());

        // Shared with friends: counted as shared; taken offline: a local setup again.
        const auto info =
            await(home.catalogue().setSharingPolicy(*all[0], QStringLiteral("friends")));
        QVERIFY(info.ok() && info.value.borrowingPolicy == QStringLiteral("friends") &&
                info.value.sharedLogs.isEmpty());
        // Reloaded so that the lists carry the new policy before isShared() is asked.
        await(home.catalogue().init());
        QVERIFY(home.catalogue().isShared(*local));
        QVERIFY(!home.catalogue().isOther(*local)); // the user's own marketplace setup
        await(home.catalogue().takeOfflineSetup(*local));
        await(home.catalogue().init());
        QVERIFY(!home.catalogue().isOnline(*local));
        QCOMPARE(home.catalogue().allSetups().size(), 2);
        // With the cloud list empty again, the files are back in name order, alpha.json and then
        // Race.json, so index 1 is the setup just taken offline. It is compared by value, since a
        // reload may hold it in another object.
        QVERIFY(home.catalogue().allSetups()[1]->equals(*local));
        QCOMPARE(home.catalogue().allSetups()[1]->id, local->id);
    }

    void theOwnCloudListIsSortedByName()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        makeGameFolders(home);
        // Signing up also opens the session whose user id publishAs() sends, so it must come
        // before the first publication.
        signUp(home, QStringLiteral("driver"));
        // Ids in the opposite order of the names, and a capital that a plain comparison
        // would put first.
        publishAs(home, QStringLiteral("1"),
                  *market(QStringLiteral("zandvoort.json"), QStringLiteral(""), QStringLiteral(""),
                          setupContent(QStringLiteral("x"), 1)));
        publishAs(home, QStringLiteral("2"),
                  *market(QStringLiteral("Monza.json"), QStringLiteral(""), QStringLiteral(""),
                          setupContent(QStringLiteral("x"), 2)));
        publishAs(home, QStringLiteral("3"),
                  *market(QStringLiteral("kyalami.json"), QStringLiteral(""), QStringLiteral(""),
                          setupContent(QStringLiteral("x"), 3)));
        await(home.catalogue().init());
        // Id order would give zandvoort, Monza, kyalami, and a case-sensitive order Monza,
        // kyalami, zandvoort. Only a sort by name that ignores case gives the expected list.
        QCOMPARE(namesOf(*home.catalogue().cloudSetups()),
                 QStringList({QStringLiteral("kyalami.json"), QStringLiteral("Monza.json"),
                              QStringLiteral("zandvoort.json")}));
    }

    // The same name, track and content are published under an id that is not the file's own, so
    // matching by id fails and the load has to recognise the pair by comparing the setups
    // themselves.
    void anIdenticalCloudSetupWithAnotherIdIsLogged()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        makeGameFolders(home);
        const QString path =
            writeSetup(home, QStringLiteral("audi_r8_lms"), QStringLiteral("Imola"),
                       QStringLiteral("q.json"), setupContent(QStringLiteral("audi_r8_lms")));
        signUp(home, QStringLiteral("driver"));
        // This load fills the local list from which localNamed() takes the setup to publish.
        await(home.catalogue().init());
        publishAs(home, QStringLiteral("service-id-1"),
                  *localNamed(home, QStringLiteral("q.json")));

        LogCapture log;
        await(home.catalogue().init());
        const SetupList all = home.catalogue().allSetups();
        // The pair is merged into one entry in spite of the ids: it keeps the id of the cloud
        // record and takes the path of the file.
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0]->id, QStringLiteral("service-id-1"));
        QCOMPARE(all[0]->path, std::optional<QString>(path));
        // Comparing the whole list demands exactly one such line, and the path in it tells the
        // user which file is meant.
        QCOMPARE(log.startingWith(QStringLiteral("FOUND IDENTICAL")),
                 QStringList(
                     {QStringLiteral("FOUND IDENTICAL SETUPS WITHOUT MATCHING ID'S!! ") + path}));
    }

    // The two files differ only in their car folder; name, track and content are equal. They
    // collapse into one entry in allSetups(), while localSetups() still holds both.
    void twoEqualLocalFilesAreListedOnce()
    {
        TempHome home;
        makeGameFolders(home);
        const QString first =
            writeSetup(home, QStringLiteral("car_a"), QStringLiteral("monza"),
                       QStringLiteral("same.json"), setupContent(QStringLiteral("x")));
        const QString second =
            writeSetup(home, QStringLiteral("car_b"), QStringLiteral("monza"),
                       QStringLiteral("same.json"), setupContent(QStringLiteral("x")));
        await(home.catalogue().init()); // nobody logged in: the local files alone
        const SetupList all = home.catalogue().allSetups();
        QCOMPARE(all.size(), 1);
        // Either file may be the one that is kept, so the test does not depend on the order of the
        // scan.
        QVERIFY(all[0]->path == first || all[0]->path == second);
        // Both files have the same name, so localNamed() returns the entry at index 0. Different
        // paths at 0 and 1 show that the local list was not reduced.
        QVERIFY(localNamed(home, QStringLiteral("same.json"))->path !=
                home.catalogue().localSetups()[1]->path);
        // After a load with nobody logged in, cloudSetups() holds an empty list, unlike after a
        // logout or before any scan, when it holds no list at all. Code that dereferences it has
        // to know the difference.
        QVERIFY(!home.catalogue().cloudSetups()->size() &&
                home.catalogue().marketSetups().isEmpty());
    }

    // The counterpart of twoEqualLocalFilesAreListedOnce: here the track differs, and that alone
    // must keep two files with equal name and content apart, also when one of them is matched with
    // a cloud record.
    void anEqualFileUnderTwoTrackFoldersStaysTwoSetups()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        makeGameFolders(home);
        const QString spa =
            writeSetup(home, QStringLiteral("bmw_m4_gt3"), QStringLiteral("Spa"),
                       QStringLiteral("Race.json"), setupContent(QStringLiteral("bmw")));
        const QString monza =
            writeSetup(home, QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                       QStringLiteral("Race.json"), setupContent(QStringLiteral("bmw")));
        signUp(home, QStringLiteral("driver"));
        await(home.catalogue().init());
        SetupPtr spaCopy;
        // Both files are called Race.json, so localNamed() could return either of them; the track
        // is what tells them apart.
        for (const auto &s : home.catalogue().localSetups())
            if (s->track == QStringLiteral("Spa"))
                spaCopy = s;
        QVERIFY(spaCopy);
        await(home.catalogue().uploadSetup(*spaCopy));
        await(home.catalogue().init());

        const SetupList all = home.catalogue().allSetups();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0]->track, QStringLiteral("Spa")); // the cloud record, with its local file
        QCOMPARE(all[0]->path, std::optional<QString>(spa));
        QVERIFY(home.catalogue().isOnline(*all[0]));
        QCOMPARE(all[1]->track, QStringLiteral("monza"));
        QCOMPARE(all[1]->path, std::optional<QString>(monza));
        // The monza file shares name and content with the published one, yet must not count as
        // online.
        QVERIFY(!home.catalogue().isOnline(*all[1]));
    }

    // A saved preferred car is set back only by a load in which the service answered every
    // question: a car missing from a list built without it may exist all the same.
    void thePreferredCarOutlivesALoadWithoutTheService_data()
    {
        // The path of the request that is to fail. "*" stands for a service that cannot be reached
        // at all, and an empty value lets every request succeed.
        QTest::addColumn<QByteArray>("failing");
        QTest::addColumn<QByteArray>("market");
        QTest::addColumn<bool>("kept");
        const QByteArray none = "[]";
        QTest::newRow("service down") << QByteArray("*") << none << true;
        QTest::newRow("car icons refused") << QByteArray(Protocol::kCarIcons) << none << true;
        QTest::newRow("own setups refused") << QByteArray(Protocol::kMySetups) << none << true;
        QTest::newRow("marketplace refused") << QByteArray(Protocol::kMarketSetups) << none << true;
        // The only row in which the preference is reset: all the answers arrived and none of them,
        // nor the local files, contains the car.
        QTest::newRow("everything answered") << QByteArray() << none << false;
        // The record has no car field, so the car has to be read from the content, which is JSON
        // inside a JSON string: once decoded it is {"carName": "audi_r8_lms"}. The policy
        // "everyone" keeps the friends filter from dropping the record.
        QTest::newRow("the car is in the marketplace only")
            << QByteArray()
            << QByteArray("[{\"content\": \"{\\\"carName\\\": \\\"audi_r8_lms\\\"}\", "
                          "\"id\": \"m1\", \"name\": \"m.json\", \"track\": \"monza\", "
                          "\"borrowing_policy\": \"everyone\", \"username\": \"pal\"}]")
            << true;
    }

    void thePreferredCarOutlivesALoadWithoutTheService()
    {
        QFETCH(QByteArray, failing);
        QFETCH(QByteArray, market);
        QFETCH(bool, kept);
        TestHttpServer server([failing, market](const TestHttpServer::Request &r) {
            // Checked first, so that the failing path gets its error 500 even when one of the
            // branches below has a regular reply for it.
            if (r.path == failing)
                return Reply::json("{}", 500);
            if (r.path == Protocol::kCarIcons)
                return Reply::json(R"({"picture": "pic"})");
            if (r.path == Protocol::kMarketSetups)
                return Reply::json(market);
            return Reply::json("[]");
        });
        TempHome home;
        // With a dead address the server above is never contacted; all the other rows use it.
        useService(home, failing == "*" ? deadServiceUrl() : server.url());
        // The test server has no accounts, so the session is set directly. The middle part of the
        // token is the user id, as publishingSendsTheSetupsFields shows with "me~42~x" and "42".
        home.access().setSession(QStringLiteral("me"), QStringLiteral("me~1~x"));
        makeGameFolders(home);
        // The only local car is the BMW, so the preferred Audi can be justified by nothing but the
        // marketplace reply.
        writeSetup(home, QStringLiteral("bmw_m4_gt3"), QStringLiteral("Spa"),
                   QStringLiteral("Race.json"), setupContent(QStringLiteral("bmw_m4_gt3")));
        home.settings().updateSetting(QStringLiteral("preferred_car"),
                                      QStringLiteral("audi_r8_lms"));

        LogCapture log;
        await(home.catalogue().init());
        const QString value =
            home.settings().getSetting(QStringLiteral("preferred_car")).value.toString();
        QCOMPARE(value, kept ? QStringLiteral("audi_r8_lms") : QStringLiteral("any"));
        // The log line has to appear exactly when the setting was changed, so a silent reset fails
        // as well as a false report.
        QCOMPARE(log.has(QStringLiteral("set preferred_car to any")), !kept);
        home.restart(); // and what was saved
        QCOMPARE(home.settings().getSetting(QStringLiteral("preferred_car")).value.toString(),
                 value);
    }

    // Three accounts: pal becomes an accepted friend of Myself, waiting is asked but never
    // answers, and Myself looks at the marketplace. Every signUp() and logIn() switches the
    // session, so the order of the calls decides who publishes, asks and accepts.
    void theMarketplaceWithFriends()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        makeGameFolders(home);
        const QString text = setupContent(QStringLiteral("ferrari_296_gt3"));
        signUp(home, QStringLiteral("pal"));
        publishAs(home, QStringLiteral("p1"),
                  *market(QStringLiteral("pal friends.json"), QStringLiteral(""),
                          QStringLiteral(""), text),
                  QStringLiteral("friends"));
        signUp(home, QStringLiteral("waiting"));
        publishAs(home, QStringLiteral("w1"),
                  *market(QStringLiteral("waiting friends.json"), QStringLiteral(""),
                          QStringLiteral(""), text),
                  QStringLiteral("friends"));
        publishAs(home, QStringLiteral("w2"),
                  *market(QStringLiteral("waiting everyone.json"), QStringLiteral(""),
                          QStringLiteral(""), setupContent(QStringLiteral("bmw_m4_gt3"))),
                  QStringLiteral("everyone"));
        signUp(home, QStringLiteral("Myself"));
        publishAs(
            home, QStringLiteral("m1"),
            *market(QStringLiteral("mine.json"), QStringLiteral(""), QStringLiteral(""), text),
            QStringLiteral("friends"));
        // Myself is still logged in here, so both requests come from that account.
        await(home.friends().addFriend(QStringLiteral("pal")));
        await(home.friends().addFriend(QStringLiteral("waiting")));
        logIn(home, QStringLiteral("pal"));
        await(home.friends().init());
        // Only the user who was asked can accept, hence the switch to pal. Myself's request is
        // pal's one relation, so first() is that request.
        await(home.friends().changeStatus(home.friends().friends().first(), Status::accepted));
        // The account was created as "Myself"; logging in with a small m must reach the same
        // account.
        logIn(home, QStringLiteral("myself"));
        await(home.friends().init()); // the lists still hold pal's relations
        // An installed copy of pal's setup.
        writeSetup(home, QStringLiteral("ferrari_296_gt3"), QStringLiteral("monza"),
                   QStringLiteral("pal friends.json"), text);

        await(home.catalogue().init());
        const SetupList marketList = home.catalogue().marketSetups();
        // "waiting friends.json" is absent because that friendship was never accepted, while the
        // same user's setup for everyone is listed. "mine.json" is for friends only but belongs to
        // the user, so it stays.
        QCOMPARE(namesOf(marketList),
                 QStringList({QStringLiteral("mine.json"), QStringLiteral("pal friends.json"),
                              QStringLiteral("waiting everyone.json")}));
        const SetupPtr installed = localNamed(home, QStringLiteral("pal friends.json"));
        QVERIFY(home.catalogue().isLocal(*marketList[1]));
        QVERIFY(home.catalogue().isOther(*installed) && !home.catalogue().isOther(*marketList[0]));
        QCOMPARE(installed->username,
                 std::optional<QString>(QStringLiteral("pal"))); // copied from the marketplace
        QVERIFY(!home.catalogue().isLocal(*marketList[2]));
        // Equal contents are held once; another content stays its own.
        QCOMPARE(marketList[0]->content.constData(), installed->content.constData());
        QCOMPARE(marketList[1]->content.constData(), installed->content.constData());
        QVERIFY(marketList[2]->content.constData() != installed->content.constData());
        QCOMPARE(home.catalogue().marketSetups()[2]->trackWidget,
                 IconView::asset(QStringLiteral("tracks/monza.png")));
    }

    // Checks that a logout clears the friends as well as the setups. If they survived, the next
    // user's marketplace could be filtered through someone else's friendships.
    void theNextUserDoesNotSeeThroughThePreviousUsersFriends()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        makeGameFolders(home);
        signUp(home, QStringLiteral("stranger"));
        signUp(home, QStringLiteral("pal"));
        publishAs(home, QStringLiteral("p1"),
                  *market(QStringLiteral("pal friends.json"), QStringLiteral(""),
                          QStringLiteral(""), setupContent(QStringLiteral("x"))),
                  QStringLiteral("friends"));
        signUp(home, QStringLiteral("myself"));
        await(home.friends().addFriend(QStringLiteral("pal")));
        logIn(home, QStringLiteral("pal"));
        await(home.friends().init());
        await(home.friends().changeStatus(home.friends().friends().first(), Status::accepted));
        logIn(home, QStringLiteral("myself"));
        await(home.catalogue().init());
        // Shows first that the friendship really opens pal's setup; otherwise the empty list at
        // the end would prove nothing.
        QCOMPARE(namesOf(home.catalogue().marketSetups()),
                 QStringList({QStringLiteral("pal friends.json")}));

        home.access().logout();
        QVERIFY(home.friends().friends().isEmpty() && home.friends().friendsAccepted().isEmpty());
        QVERIFY(!home.friends().friendsLoaded());
        // Logging out drops the cloud list altogether and does not leave an empty one, so "not
        // loaded" can be told from "has no setups".
        QVERIFY(!home.catalogue().cloudSetups() && home.catalogue().marketSetups().isEmpty());
        logIn(home, QStringLiteral("stranger"));
        await(home.catalogue().init());
        QVERIFY(home.catalogue().marketSetups().isEmpty());
    }

    void theFriendsFilterOfTheClient()
    {
        // Friends-only setups of users who are not accepted friends are dropped by the
        // program itself, whatever the service sends.
        const QByteArray marketReply = R"([
            {"content": "{}", "id": "1", "name": "b.json", "track": "monza", "username": "pal", "borrowing_policy": "friends"},
            {"content": "{}", "id": "2", "name": "a.json", "track": "monza", "username": "asked", "borrowing_policy": "friends"},
            {"content": "{}", "id": "3", "name": "C.json", "track": "monza", "username": "Me", "borrowing_policy": "friends"},
            {"content": "{}", "id": "4", "name": "d.json", "track": "monza", "username": "asked", "borrowing_policy": "everyone"},
            {"content": "{}", "id": "5", "name": "e.json", "track": "monza", "borrowing_policy": "everyone"},
            {"content": "{}", "id": 6, "name": "f.json", "track": "monza", "username": "x", "borrowing_policy": "everyone"}])";
        // The handler refers to marketReply in place, so the reply must outlive the server; it is
        // declared before it for that reason.
        TestHttpServer server([&](const auto &r) {
            if (r.path == "/tuneshelf/getMarketSetups.php")
                return Reply::json(marketReply);
            if (r.path == "/tuneshelf/friends/getFriends.php")
                return Reply::json(R"([
                    {"user_id": "2", "id": "1", "status": "1", "username": "PAL", "last_change": 0},
                    {"user_id": "3", "id": "2", "status": "0", "username": "asked", "last_change": 0}])");
            if (r.path == "/tuneshelf/getCarIcons.php")
                return Reply::json(R"({"picture": "generic"})");
            return Reply::json("[]");
        });
        TempHome home;
        useService(home, server.url());
        home.access().setSession(QStringLiteral("me"), QStringLiteral("me~1~x"));
        LogCapture log;
        const SetupList list = await(home.catalogue().getMarketSetups());
        // "pal" matches the accepted friend "PAL" and "Me" the session's "me", so the filter
        // ignores case. "asked" has status 0, not accepted, and loses a.json but keeps d.json,
        // which is for everyone. e.json has no user name and f.json a number as its id, so both
        // are skipped as unreadable.
        QCOMPARE(namesOf(list), QStringList({QStringLiteral("b.json"), QStringLiteral("C.json"),
                                             QStringLiteral("d.json")}));
        QVERIFY(log.has(QStringLiteral("removed a.json because asked is not in friendlist.")));
        QCOMPARE(log.startingWith(QStringLiteral("skipped a marketplace setup: ")).size(), 2);
        QVERIFY(log.has(QStringLiteral("found 3 market setups.")));
        // The test never loads the friends itself: getMarketSetups() has to fetch them, because
        // the filter cannot work without them.
        QVERIFY(home.friends().friendsLoaded());
        // A user name that differs from the user's own only in case is someone else's.
        QVERIFY(home.catalogue().isOther(*list[1]));
    }

    // blockLocal forbids the scan of the local files. As none has been made before, there is
    // nothing to merge with, and the load must stop before it sends any request.
    void aReloadBeforeAnyScanLoadsNothing()
    {
        TestHttpServer server;
        TempHome home;
        useService(home, server.url());
        home.access().setSession(home.access().username(), QStringLiteral("me~1~x"));
        int shown = 0;
        int closed = 0;
        // showRefreshing opens the notice and returns the function that closes it, so the two
        // counters tell whether it was opened and whether the load closed it.
        await(home.catalogue().init({.blockLocal = true, .showRefreshing = [&] {
                                         ++shown;
                                         return std::function<void()>([&] { ++closed; });
                                     }}));
        QCOMPARE(shown, 1);
        QCOMPARE(closed, 0); // left to time out
        QVERIFY(server.requests().isEmpty());
        QVERIFY(!home.catalogue().cloudSetups());

        // With a scan, the snack bar is closed at the end.
        makeGameFolders(home);
        // Without blockLocal the scan takes place and the load runs to its end, where the closing
        // function must be called exactly once.
        await(home.catalogue().init({.showRefreshing = [&] {
            ++shown;
            return std::function<void()>([&] { ++closed; });
        }}));
        QCOMPARE(closed, 1);
        QVERIFY(home.catalogue().cloudSetups());
    }

    void theSharingInformation_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("policy");
        // A log's name is made of the user and the timestamp joined by "~", and its id is the file
        // name: "bob", "2024-06-12 18:40" and "b.ld" become "bob~2024-06-12 18:40|b.ld". A null
        // user becomes "unknown", and a numeric timestamp is written out as its digits.
        QTest::addColumn<QStringList>("logs"); // name | id
        QTest::newRow("two logs in reply order")
            << QByteArray(R"({"borrowing_policy": "everyone", "motec_files": [
                   {"username": "bob", "timestamp": "2024-06-12 18:40", "filename": "b.ld"},
                   {"username": null, "timestamp": 1718217653, "filename": "a.ld"}]})")
            << true << QStringLiteral("everyone")
            << QStringList({QStringLiteral("bob~2024-06-12 18:40|b.ld"),
                            QStringLiteral("unknown~1718217653|a.ld")});
        QTest::newRow("no motec_files") << QByteArray(R"({"borrowing_policy": "friends"})") << true
                                        << "friends" << QStringList();
        QTest::newRow("no policy")
            << QByteArray(R"({"motec_files": null})") << true << QString() << QStringList();
        // A missing policy or list is not an error: even an empty object is read, as no policy and
        // no logs.
        QTest::newRow("empty reply") << QByteArray("{}") << true << QString() << QStringList();
        // One unusable entry makes the whole reply fail, although its policy is valid. The test
        // returns early for this row, so the last two columns are not looked at.
        QTest::newRow("a file name that is not a text")
            << QByteArray(
                   R"({"borrowing_policy": "everyone", "motec_files": [{"username": "a", "timestamp": 1, "filename": 5}]})")
            << false << QString() << QStringList();
    }
    void theSharingInformation()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, read);
        QFETCH(QString, policy);
        QFETCH(QStringList, logs);
        TestHttpServer server([&](const auto &) { return Reply::json(reply); });
        TempHome home;
        useService(home, server.url());
        home.access().setSession(home.access().username(), QStringLiteral("me~1~x"));
        const Setup setup(SetupFields{.name = QStringLiteral("s.json"),
                                      .content = setupContent(QStringLiteral("bmw_m4_gt3")),
                                      .track = QStringLiteral("Spa"),
                                      .id = QStringLiteral("abc")});
        const auto info = await(home.catalogue().getSharingInfo(setup));
        // Only the id identifies the setup to the service; the name, track and content stay at
        // home.
        QCOMPARE(server.requests().first().form(),
                 (QList<std::pair<QString, QString>>{
                     {QStringLiteral("id"), QStringLiteral("abc")},
                     {QStringLiteral("token"), QStringLiteral("me~1~x")}}));
        QCOMPARE(info.ok(), read);
        if (!info.ok())
            return;
        // A missing policy is turned into an empty string here, so that both can be written as
        // QString() in the table.
        QCOMPARE(info.value.borrowingPolicy.value_or(QString()), policy);
        QStringList got;
        for (const auto &log : info.value.sharedLogs) {
            got << log->name + QStringLiteral("|") + log->id;
            // The reply names neither car nor track, so each log must take them from the setup
            // that was asked about, the car coming from its content.
            QCOMPARE(log->car, QStringLiteral("bmw_m4_gt3"));
            QCOMPARE(log->track, QStringLiteral("Spa"));
        }
        QCOMPARE(got, logs);
        // The file name kept as the log's id ends the address. Every row that has logs lists b.ld
        // first, so one expected address is enough.
        if (!logs.isEmpty())
            QCOMPARE(home.catalogue().motecDownloadUrl(*info.value.sharedLogs.first()),
                     server.url() + QStringLiteral("/tuneshelf/motec_data/b.ld"));
    }

    void publishingSendsTheSetupsFields()
    {
        TestHttpServer server([](const auto &) { return Reply::json("[]"); });
        TempHome home;
        useService(home, server.url());
        // An empty content tests the edge case in which no car can be read, and the space in the
        // name tests the encoding of the form.
        const Setup empty(SetupFields{.name = QStringLiteral("e x.json"),
                                      .content = QStringLiteral(""),
                                      .track = QStringLiteral("Spa"),
                                      .id = QStringLiteral("i1")});
        await(home.catalogue().uploadSetup(empty)); // logged out: nothing
        QVERIFY(server.requests().isEmpty());
        // The token carries the user id between its two "~", and this 42 must turn up as user_id
        // below.
        home.access().setSession(home.access().username(), QStringLiteral("me~42~x"));
        await(home.catalogue().uploadSetup(empty));
        QCOMPARE(server.requests().first().path, QByteArray("/tuneshelf/saveSetup.php"));
        // The list is compared in order, with the token last. The car is "?" because the content
        // is empty, and the empty content is still sent as a field of its own.
        QCOMPARE(server.requests().first().form(),
                 (QList<std::pair<QString, QString>>{
                     {QStringLiteral("id"), QStringLiteral("i1")},
                     {QStringLiteral("user_id"), QStringLiteral("42")},
                     {QStringLiteral("track"), QStringLiteral("Spa")},
                     {QStringLiteral("car"), QStringLiteral("?")},
                     {QStringLiteral("name"), QStringLiteral("e x.json")},
                     {QStringLiteral("content"), QStringLiteral("")},
                     {QStringLiteral("token"), QStringLiteral("me~42~x")}}));
        // The server answers "[]" to everything, so an empty array has to be accepted as a
        // successful reply here, just as "{}" is in theSharingInformation.
        QVERIFY(await(home.catalogue().setSharingPolicy(empty, QStringLiteral("everyone"))).ok());
        QCOMPARE(server.requestsTo("/tuneshelf/setSharinginfo.php").size(), 1);
    }
};

// Runs the tests with a QCoreApplication, which gives await() an event loop without needing a
// display. The moc file has to be included below because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
