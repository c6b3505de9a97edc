// The friends list against the reference service, and friend-request replies it never
// gives from a test server.
#include "log_capture.h"
#include "logic/friends_handler.h"
#include "service_fixture.h"
#include "service_process.h"
#include "temp_home.h"
#include "test_http_server.h"

#include <QTest>

using Reply = TestHttpServer::Reply;

namespace {

Friend relationWith(const QString &name)
{
    for (const Friend &f : FriendsHandler::friends())
        if (f.username == name)
            return f;
    throw std::runtime_error("no relation with " + name.toStdString());
}

QStringList names(const QList<Friend> &list)
{
    QStringList out;
    for (const auto &f : list)
        out << f.username;
    return out;
}

} // namespace

class TestFriends : public QObject {
    Q_OBJECT
private slots:
    void relationsOfEveryStatus()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        for (const QString name : {"asked", "pal", "nope", "asker"})
            signUp(name);
        signUp("Myself");
        QCOMPARE(await(FriendsHandler::addFriend("asked")), QString());
        QCOMPARE(await(FriendsHandler::addFriend("Pal")), QString());
        QCOMPARE(await(FriendsHandler::addFriend("nope")), QString());
        for (const QString name : {"pal", "nope"}) {
            logIn(name);
            await(FriendsHandler::init());
            await(FriendsHandler::changeStatus(
                relationWith("MYSELF"), name == "pal" ? Status::accepted : Status::declined));
        }
        logIn("asker");
        await(FriendsHandler::init()); // the lists still hold the last user's relations
        QCOMPARE(await(FriendsHandler::addFriend("myself")), QString());

        logIn("myself");
        await(FriendsHandler::init());
        QVERIFY(FriendsHandler::friendsLoaded());
        QCOMPARE(FriendsHandler::friends().size(), 4);
        QCOMPARE(relationWith("ASKED").status, Status::requested);
        QCOMPARE(relationWith("PAL").status, Status::accepted);
        QCOMPARE(relationWith("NOPE").status, Status::declined);
        QCOMPARE(relationWith("ASKER").status, Status::requestNow);
        QCOMPARE(relationWith("PAL").userId, 2);
        QVERIFY(relationWith("PAL").id > 0);
        QCOMPARE(names(FriendsHandler::friendsAccepted()), QStringList({"PAL"}));

        // Accepting a request, and a friend removed between two loads.
        await(FriendsHandler::changeStatus(relationWith("ASKER"), Status::accepted));
        QCOMPARE(relationWith("ASKER").status, Status::accepted);
        logIn("pal");
        await(FriendsHandler::init());
        await(FriendsHandler::changeStatus(relationWith("MYSELF"), Status::declined));
        logIn("myself");
        await(FriendsHandler::init());
        QCOMPARE(names(FriendsHandler::friendsAccepted()), QStringList({"ASKER"}));
    }

    void requestsThatAreNotSent()
    {
        TestHttpServer server([](const auto &r) {
            return Reply::json(r.path == "/tuneshelf/friends/getFriends.php"
                                   ? R"([{"user_id": "4", "id": "9", "status": "2",
                                          "username": "nope", "last_change": null}])"
                                   : R"([{"success": 1}])");
        });
        TempHome home;
        useService(home, server.url());
        home.state().session.username = "me";
        home.state().session.token = "me~1~x";
        await(FriendsHandler::init());
        QCOMPARE(FriendsHandler::friends().first().username, QString("NOPE"));

        QCOMPARE(await(FriendsHandler::addFriend("ME")), FriendsHandler::kRequestYourself);
        QCOMPARE(await(FriendsHandler::addFriend("Nope")), FriendsHandler::kAlreadyRequested);
        QVERIFY(server.requestsTo("/tuneshelf/friends/request.php").isEmpty());
        QCOMPARE(server.requests().size(), 1); // the load alone
    }

    void theAnswerToARequest_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("stored") << QByteArray(R"([{"success": 1, "id": "3"}])") << QString();
        QTest::newRow("refused")
            << QByteArray(R"([{"success": 0, "error": "There is no user with this name."}])")
            << "There is no user with this name.";
        QTest::newRow("refused, float zero") << QByteArray(R"([{"ok": 0.0, "error": 5}])") << "5";
        QTest::newRow("the text \"0\" counts as stored")
            << QByteArray(R"([{"success": "0", "error": "nope"}])") << QString();
        QTest::newRow("empty list") << QByteArray("[]") << FriendsHandler::kNotSent;
        QTest::newRow("unreadable") << QByteArray("<html>") << FriendsHandler::kNotSent;
    }
    void theAnswerToARequest()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        TestHttpServer server([&](const auto &r) {
            return Reply::json(r.path == "/tuneshelf/friends/request.php" ? reply : "[]");
        });
        TempHome home;
        useService(home, server.url());
        home.state().session.username = "me";
        home.state().session.token = "me~1~x";
        QCOMPARE(await(FriendsHandler::addFriend("Some One")), message);
        const auto sent = server.requestsTo("/tuneshelf/friends/request.php");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form(), (QList<std::pair<QString, QString>>{{"username", "Some One"},
                                                                          {"token", "me~1~x"}}));
        // The list is loaded again after every request.
        QCOMPARE(server.requests().last().path, QByteArray("/tuneshelf/friends/getFriends.php"));
    }

    void oddRelationsInTheList()
    {
        TestHttpServer server([](const auto &) {
            return Reply::json(R"([
                {"user_id": "x", "id": "7", "status": "1", "username": "ann", "last_change": 1},
                {"user_id": "2", "id": "8", "status": "9", "username": "bea", "last_change": 1},
                {"user_id": "3", "id": "9", "status": "1", "username": "cid"},
                {"user_id": "4", "id": "10", "status": "3", "username": "dan", "last_change": 1},
                {"user_id": "5", "id": "11", "status": "4", "username": "eve", "last_change": 1},
                {"user_id": "6", "id": "12", "status": "-1", "username": "fay", "last_change": 1}])");
        });
        TempHome home;
        useService(home, server.url());
        home.state().session.token = "me~1~x";
        LogCapture log;
        await(FriendsHandler::init());
        QCOMPARE(names(FriendsHandler::friends()), QStringList({"ANN", "DAN"}));
        QCOMPARE(FriendsHandler::friends().first().userId, -1);
        QCOMPARE(log.startingWith("skipped a friend relation: "),
                 QStringList({"skipped a friend relation: its status 9 is none of 0 to 3",
                              "skipped a friend relation: it has no \"last_change\"",
                              "skipped a friend relation: its status 4 is none of 0 to 3",
                              "skipped a friend relation: its status -1 is none of 0 to 3"}));
    }

    void withoutASessionNothingIsSent()
    {
        TestHttpServer server;
        TempHome home;
        useService(home, server.url());
        await(FriendsHandler::init());
        QVERIFY(FriendsHandler::friendsLoaded());
        QVERIFY(FriendsHandler::friends().isEmpty());
        await(FriendsHandler::changeStatus(Friend{.username = "X", .id = 3}, Status::accepted));
        QCOMPARE(await(FriendsHandler::addFriend("someone")), FriendsHandler::kNotLoggedIn);
        QVERIFY(server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFriends)
#include "test_friends.moc"
