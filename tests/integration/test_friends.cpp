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

// Compares the name exactly, case included, so callers pass the upper-case form the loaded list
// holds, such as "PAL" for the user "pal". The result is a copy and stays valid when
// changeStatus() or a later init() replaces the list it came from.
Friend relationWith(TempHome &home, const QString &name)
{
    for (const Friend &f : home.friends().friends())
        if (f.username == name)
            return f;
    // An exception, since the QtTest check macros return without a value and so cannot be used in
    // a function that returns one.
    throw std::runtime_error("no relation with " + name.toStdString());
}

// Keeps the list's order, so a comparison with the result checks the order of the relations as
// well as their names.
QStringList names(const QList<Friend> &list)
{
    QStringList out;
    for (const auto &f : list)
        out << f.username;
    return out;
}

} // namespace

// Each test has its own TempHome, pointed at a service before anything is asked. Relations between
// several users run against ServiceProcess, which keeps what each of them did. The other tests
// script TestHttpServer instead, so they can choose odd replies and look at the requests that
// reached it.
class TestFriends : public QObject {
    Q_OBJECT
private slots:
    // One home plays all five users in turn, so after each logIn() the friends list must be loaded
    // again before it is read. The user "asked" never answers, "pal" accepts, "nope" declines and
    // "asker" sends a request of its own, which gives "myself" one relation of each status.
    void relationsOfEveryStatus()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        // The order matters: "pal" signs up second, and the user id 2 checked further down rests
        // on that.
        for (const QString &name : {QStringLiteral("asked"), QStringLiteral("pal"),
                                    QStringLiteral("nope"), QStringLiteral("asker")})
            signUp(home, name);
        signUp(home, QStringLiteral("Myself"));
        // Sent as "Myself", the user who signed up last. "Pal" in the next request still reaches
        // the user "pal": the service finds names whatever their case.
        QCOMPARE(await(home.friends().addFriend(QStringLiteral("asked"))), QString());
        QCOMPARE(await(home.friends().addFriend(QStringLiteral("Pal"))), QString());
        QCOMPARE(await(home.friends().addFriend(QStringLiteral("nope"))), QString());
        for (const QString &name : {QStringLiteral("pal"), QStringLiteral("nope")}) {
            logIn(home, name);
            await(home.friends().init());
            await(home.friends().changeStatus(relationWith(home, QStringLiteral("MYSELF")),
                                              name == QStringLiteral("pal") ? Status::accepted
                                                                            : Status::declined));
        }
        logIn(home, QStringLiteral("asker"));
        await(home.friends().init()); // the lists still hold the last user's relations
        // This request runs the other way, so "myself" later sees it as requestNow, one to be
        // answered, and not as requested.
        QCOMPARE(await(home.friends().addFriend(QStringLiteral("myself"))), QString());

        logIn(home, QStringLiteral("myself"));
        await(home.friends().init());
        QVERIFY(home.friends().friendsLoaded());
        // Three relations from requests sent and one from the request received.
        QCOMPARE(home.friends().friends().size(), 4);
        QCOMPARE(relationWith(home, QStringLiteral("ASKED")).status, Status::requested);
        QCOMPARE(relationWith(home, QStringLiteral("PAL")).status, Status::accepted);
        QCOMPARE(relationWith(home, QStringLiteral("NOPE")).status, Status::declined);
        QCOMPARE(relationWith(home, QStringLiteral("ASKER")).status, Status::requestNow);
        QCOMPARE(relationWith(home, QStringLiteral("PAL")).userId, 2);
        QVERIFY(relationWith(home, QStringLiteral("PAL")).id > 0);
        // Only the accepted relation counts here, though the full list also holds those that are
        // waiting or declined.
        QCOMPARE(names(home.friends().friendsAccepted()), QStringList({QStringLiteral("PAL")}));

        // Accepting a request, and a friend removed between two loads.
        await(home.friends().changeStatus(relationWith(home, QStringLiteral("ASKER")),
                                          Status::accepted));
        // No init() comes between the change and this check, so changeStatus() itself has to leave
        // the list up to date.
        QCOMPARE(relationWith(home, QStringLiteral("ASKER")).status, Status::accepted);
        logIn(home, QStringLiteral("pal"));
        await(home.friends().init());
        // A relation that was already accepted can still be declined, and by either side: here the
        // user who received the request ends it.
        await(home.friends().changeStatus(relationWith(home, QStringLiteral("MYSELF")),
                                          Status::declined));
        logIn(home, QStringLiteral("myself"));
        await(home.friends().init());
        // PAL leaves the accepted friends of "myself" through the load just above, as the change
        // was made under another login.
        QCOMPARE(names(home.friends().friendsAccepted()), QStringList({QStringLiteral("ASKER")}));
    }

    // Requests that are refused before anything is sent. The server would answer them with
    // success, so a check that failed to stop one would show in both the returned message and the
    // list of requests.
    void requestsThatAreNotSent()
    {
        TestHttpServer server([](const auto &r) {
            // The numbers come as texts, and "last_change" is null. A null is accepted, while a
            // row without that key is skipped, as oddRelationsInTheList() shows.
            return Reply::json(r.path == "/tuneshelf/friends/getFriends.php"
                                   ? R"([{"user_id": "4", "id": "9", "status": "2",
                                          "username": "nope", "last_change": null}])"
                                   : R"([{"success": 1}])");
        });
        TempHome home;
        useService(home, server.url());
        home.access().setSession(QStringLiteral("me"), QStringLiteral("me~1~x"));
        await(home.friends().init());
        QCOMPARE(home.friends().friends().first().username, QStringLiteral("NOPE"));

        // Both refusals ignore case: "ME" is matched with the session's user "me", and "Nope" with
        // the loaded "NOPE". The second needs the init() above, since it is decided from the
        // loaded list.
        QCOMPARE(await(home.friends().addFriend(QStringLiteral("ME"))),
                 FriendsHandler::kRequestYourself);
        QCOMPARE(await(home.friends().addFriend(QStringLiteral("Nope"))),
                 FriendsHandler::kAlreadyRequested);
        QVERIFY(server.requestsTo("/tuneshelf/friends/request.php").isEmpty());
        QCOMPARE(server.requests().size(), 1); // the load alone
    }

    // Each row pairs the body of a reply with the text addFriend() must return for it. An empty
    // text means the request was stored.
    void theAnswerToARequest_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("stored") << QByteArray(R"([{"success": 1, "id": "3"}])") << QString();
        QTest::newRow("refused")
            << QByteArray(R"([{"success": 0, "error": "There is no user with this name."}])")
            << "There is no user with this name.";
        // The flag is called "ok" here and is 0.0, yet it still counts as a refusal. The error is
        // the number 5 and comes back as the text "5".
        QTest::newRow("refused, float zero") << QByteArray(R"([{"ok": 0.0, "error": 5}])") << "5";
        // Only a numeric zero refuses. The text "0" does not, so the error beside it is ignored
        // and the result is empty.
        QTest::newRow("the text \"0\" counts as stored")
            << QByteArray(R"([{"success": "0", "error": "nope"}])") << QString();
        // A reply with no entry to read, or one that is not JSON, gives the same message, so
        // neither is taken for a stored request.
        QTest::newRow("empty list") << QByteArray("[]") << FriendsHandler::kNotSent;
        QTest::newRow("unreadable") << QByteArray("<html>") << FriendsHandler::kNotSent;
    }
    void theAnswerToARequest()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        // The responder refers to the fetched reply, which is declared before the server and so
        // outlives it. Other paths get an empty list, which lets the reload after the request
        // succeed.
        TestHttpServer server([&](const auto &r) {
            return Reply::json(r.path == "/tuneshelf/friends/request.php" ? reply : "[]");
        });
        TempHome home;
        useService(home, server.url());
        home.access().setSession(QStringLiteral("me"), QStringLiteral("me~1~x"));
        QCOMPARE(await(home.friends().addFriend(QStringLiteral("Some One"))), message);
        const auto sent = server.requestsTo("/tuneshelf/friends/request.php");
        QCOMPARE(sent.size(), 1);
        // Compares the order of the fields too, and shows that the space in the name arrives
        // intact.
        QCOMPARE(sent.first().form(), (QList<std::pair<QString, QString>>{
                                          {QStringLiteral("username"), QStringLiteral("Some One")},
                                          {QStringLiteral("token"), QStringLiteral("me~1~x")}}));
        // The list is loaded again after every request.
        QCOMPARE(server.requests().last().path, QByteArray("/tuneshelf/friends/getFriends.php"));
    }

    // One bad row must not cost the rows after it. ANN and DAN stay: a user id that is no number
    // becomes -1, and status 3 is still in range. The statuses 9, 4 and -1 and the missing
    // "last_change" each drop their own row.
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
        home.access().setSession(home.access().username(), QStringLiteral("me~1~x"));
        // Has to exist before the load, or the lines about skipped rows would not be captured.
        LogCapture log;
        await(home.friends().init());
        QCOMPARE(names(home.friends().friends()),
                 QStringList({QStringLiteral("ANN"), QStringLiteral("DAN")}));
        QCOMPARE(home.friends().friends().first().userId, -1);
        // One line for each dropped row, in the order of the reply, naming the first thing found
        // wrong with it.
        QCOMPARE(
            log.startingWith(QStringLiteral("skipped a friend relation: ")),
            QStringList(
                {QStringLiteral("skipped a friend relation: its status 9 is none of 0 to 3"),
                 QStringLiteral("skipped a friend relation: it has no \"last_change\""),
                 QStringLiteral("skipped a friend relation: its status 4 is none of 0 to 3"),
                 QStringLiteral("skipped a friend relation: its status -1 is none of 0 to 3")}));
    }

    // Without a session a load still ends as loaded, with an empty list, so an empty list alone
    // does not mean that the service was asked.
    void withoutASessionNothingIsSent()
    {
        TestHttpServer server;
        TempHome home;
        useService(home, server.url());
        await(home.friends().init());
        QVERIFY(home.friends().friendsLoaded());
        QVERIFY(home.friends().friends().isEmpty());
        // Built by hand, because the list is empty and relationWith() would throw.
        await(home.friends().changeStatus(Friend{.username = QStringLiteral("X"), .id = 3},
                                          Status::accepted));
        QCOMPARE(await(home.friends().addFriend(QStringLiteral("someone"))),
                 FriendsHandler::kNotLoggedIn);
        // Covers all three calls above: the load, the change of status and the request.
        QVERIFY(server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFriends)
#include "test_friends.moc"
