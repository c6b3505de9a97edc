// Kept lists taken as changes against the reference service: after every kind of change
// the list the program rebuilds from its kept copy and the service's changes is byte for
// byte the list a plain request gives, and where the changes cannot be applied (a setup
// that became visible unchanged, a kept copy that is gone, unreadable or altered) the
// program asks once more for the whole list.
#include "general/kept_copies.h"
#include "general/network_gateway.h"
#include "general/webservice.h"
#include "log_capture.h"
#include "logic/access_handler.h"
#include "logic/service_protocol.h"
#include "service_fixture.h"
#include "service_process.h"
#include "temp_home.h"

#include <QFile>
#include <QNetworkRequest>
#include <QTest>

namespace {

// Throws so that a failed preparation ends the test at once; QVERIFY in a helper would return to
// the test, which would go on.
void ok(bool done, const char *what)
{
    if (!done)
        throw std::runtime_error(std::string("cannot ") + what);
}

// Saves and then shares as the logged-in user. The id goes into the name and the content, so no
// two setups are alike. Calling it again with a known id saves that setup once more, which the
// "other" case relies on.
void publish(TempHome &home, const QString &id, const QString &policy)
{
    AccessHandler &access = home.access();
    const FormFields fields{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), QString::number(access.userId())},
        {QStringLiteral("track"), QStringLiteral("monza")},
        {QStringLiteral("car"), QStringLiteral("bmw_m4_gt3")},
        {QStringLiteral("name"), id + QStringLiteral(".json")},
        {QStringLiteral("content"),
         QStringLiteral("{\"carName\": \"bmw_m4_gt3\", \"n\": \"") + id + QStringLiteral("\"}")}};
    ok(await(access.requestList(Protocol::kSaveSetup, fields)).ok(), "publish");
    ok(await(access.requestList(
                 Protocol::kSetSharingInfo,
                 {{QStringLiteral("id"), id}, {QStringLiteral("borrowing_policy"), policy}}))
           .ok(),
       "share");
}

void setPolicy(TempHome &home, const QString &id, const QString &policy)
{
    // Sent in the name of the logged-in user, so the setup's owner has to be logged in at the
    // time.
    ok(await(home.access().requestList(
                 Protocol::kSetSharingInfo,
                 {{QStringLiteral("id"), id}, {QStringLiteral("borrowing_policy"), policy}}))
           .ok(),
       "change a policy");
}

// Sets the one relation of the logged-in user to `status` ("1" accepted, "2" removed).
void setFriendship(TempHome &home, const QString &status)
{
    const auto friends = await(home.access().requestList(Protocol::kGetFriends, {}));
    // Guards the access to the first element and makes sure that the right relation is changed:
    // bob and alice are the only users here, so there can be just one.
    ok(friends.ok() && friends.value.size() == 1, "find the relation");
    const QString relation = friends.value[0].toObject().value(QStringLiteral("id")).toString();
    ok(await(
           home.access().requestList(Protocol::kFriendChange, {{QStringLiteral("id"), relation},
                                                               {QStringLiteral("status"), status}}))
           .ok(),
       "change the relation");
}

// Bob asks alice, who accepts.
void befriend(TempHome &home)
{
    logIn(home, QStringLiteral("bob"));
    ok(await(home.access().requestList(Protocol::kFriendRequest,
                                       {{QStringLiteral("username"), QStringLiteral("alice")}}))
           .ok(),
       "ask for a friend");
    // Alice answers the request and stays logged in afterwards. The callers count on that, as the
    // list requests and the kept keys that follow are hers.
    logIn(home, QStringLiteral("alice"));
    setFriendship(home, QStringLiteral("1"));
}

KeptKey keyOf(const QString &url, const char *path)
{
    // Has to match the key the program stores under, or the reads below find nothing. The fields
    // are an empty form: the token that goes with a request is no part of the key. The owner is
    // fixed because the kept lists examined here are alice's.
    return KeptKey{.url = Protocol::url(url, path),
                   .fields = FormFields().encoded(),
                   .owner = QStringLiteral("alice")};
}

// The list as a request without validator or A-IM gets it from the service.
QByteArray plainBody(TempHome &home, const QString &url, const char *path)
{
    // The request is built by hand on a separate gateway, going around requestKeptList(), so its
    // answer can serve as the yardstick for the rebuilt list. Someone has to be logged in, since
    // the token is read without a check.
    NetworkGateway gateway;
    QNetworkRequest request{QUrl(Protocol::url(url, path))};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
    const Exchange e = await(gateway.post(
        request, FormFields{{QStringLiteral("token"), *home.access().token()}}.encoded()));
    ok(e.ok(), "ask for the plain list");
    return e.body;
}

QStringList statusesOf(const LogCapture &log, const char *path)
{
    // Returns the answers to this path in order, so a retry shows up: changes that could not be
    // applied give "226", "200".
    QStringList out;
    for (const QString &line :
         log.startingWith(QStringLiteral("[http] POST %1 ").arg(QString::fromLatin1(path))))
        out << line.section(u' ', 3, 3).remove(u',');
    return out;
}

} // namespace

class TestListChanges : public QObject {
    Q_OBJECT

private slots:
    void rebuiltListIsThePlainList_data()
    {
        QTest::addColumn<QString>("change");
        // The answers to the marketplace request after the change, and the first to the
        // own list's.
        QTest::addColumn<QStringList>("market");
        QTest::addColumn<QString>("own");
        // 226 alone means that the changes were enough. 200 alone means that the request went out
        // without a usable kept copy. 226 followed by 200 means that the changes came but did not
        // fit the copy, so the whole list was asked for again.
        const QStringList changes = {QStringLiteral("226")};
        const QStringList whole = {QStringLiteral("200")};
        const QStringList thenWhole = {QStringLiteral("226"), QStringLiteral("200")};
        // The new setup is shared with nobody, and still both lists are expected to answer with
        // changes.
        QTest::newRow("publish") << QStringLiteral("publish") << changes << QStringLiteral("226");
        QTest::newRow("policy change")
            << QStringLiteral("policy change") << changes << QStringLiteral("226");
        QTest::newRow("take offline")
            << QStringLiteral("take offline") << changes << QStringLiteral("226");
        // Bob's setups are no part of alice's own list, which therefore stays at 304 here and in
        // the two friendship cases.
        QTest::newRow("another user's change")
            << QStringLiteral("other") << changes << QStringLiteral("304");
        QTest::newRow("friend removed: friends-only setups vanish")
            << QStringLiteral("unfriend") << changes << QStringLiteral("304");
        // Bob's friends-only setup becomes visible to alice without having changed itself, so the
        // changes do not bring it along and the list cannot be completed from them.
        QTest::newRow("friend added: unchanged setups appear")
            << QStringLiteral("befriend") << thenWhole << QStringLiteral("304");
        QTest::newRow("no change") << QStringLiteral("none") << QStringList{QStringLiteral("304")}
                                   << QStringLiteral("304");
        // Here both copies are removed, so both lists are fetched with 200. In the next two cases
        // only the marketplace copy is touched, and the own list still gets its 304.
        QTest::newRow("kept copy missing")
            << QStringLiteral("copy missing") << whole << QStringLiteral("200");
        QTest::newRow("kept copy corrupt")
            << QStringLiteral("copy corrupt") << whole << QStringLiteral("304");
        QTest::newRow("kept copy altered: a setup missing")
            << QStringLiteral("copy altered") << thenWhole << QStringLiteral("304");
    }

    void rebuiltListIsThePlainList()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, market);
        QFETCH(QString, own);

        ServiceProcess service;
        const QString url = service.url();
        TempHome home;
        useService(home, url);
        // Bob has one setup for each policy, so a change of friendship or policy moves exactly one
        // of them in or out of alice's view.
        signUp(home, QStringLiteral("bob"));
        publish(home, QStringLiteral("b-everyone"), QStringLiteral("everyone"));
        publish(home, QStringLiteral("b-friends"), QStringLiteral("friends"));
        publish(home, QStringLiteral("b-nobody"), QStringLiteral("nobody"));
        signUp(home, QStringLiteral("alice"));
        publish(home, QStringLiteral("a-nobody"), QStringLiteral("nobody"));
        publish(home, QStringLiteral("a-everyone"), QStringLiteral("everyone"));
        // The friendship has to exist before the lists are kept, so that the copy holds the
        // friends-only setup that is to vanish.
        if (change == QStringLiteral("unfriend"))
            befriend(home);

        AccessHandler &access = home.access();
        // The marketplace comes first, so results[0] below is its answer and results[1] that of
        // the own list.
        const char *const lists[] = {Protocol::kMarketSetups, Protocol::kMySetups};
        for (const char *path : lists)
            QVERIFY(await(access.requestKeptList(path)).ok());
        const KeptCopies &copies = *home.state().gateway().keptCopies();
        const KeptKey marketKey = keyOf(url, Protocol::kMarketSetups);
        // Without a kept copy at this point the cases would pass through plain fetches and show
        // nothing about changes.
        QVERIFY(copies.read(marketKey));

        // Whatever a branch does, it has to end with alice logged in, because the requests and
        // keys after it are hers. "none" matches no branch and leaves everything as it is.
        if (change == QStringLiteral("publish")) {
            publish(home, QStringLiteral("a-new"), QStringLiteral("nobody"));
        } else if (change == QStringLiteral("policy change")) {
            setPolicy(home, QStringLiteral("a-nobody"), QStringLiteral("friends"));
        } else if (change == QStringLiteral("take offline")) {
            QVERIFY(
                await(access.requestObject(Protocol::kRemoveSetup,
                                           {{QStringLiteral("id"), QStringLiteral("a-everyone")}}))
                    .ok());
        } else if (change == QStringLiteral("other")) {
            logIn(home, QStringLiteral("bob"));
            publish(home, QStringLiteral("b-everyone"),
                    QStringLiteral("everyone")); // saved again: a new revision
            setPolicy(home, QStringLiteral("b-nobody"), QStringLiteral("everyone"));
            logIn(home, QStringLiteral("alice"));
        } else if (change == QStringLiteral("unfriend")) {
            setFriendship(home, QStringLiteral("2"));
        } else if (change == QStringLiteral("befriend")) {
            befriend(home);
        } else if (change.startsWith(QStringLiteral("copy"))) {
            // The copy cases need a real change on the service as well. If nothing had changed,
            // the validator would still be current, the service would answer 304, and the altered
            // copy would be taken as it is.
            logIn(home, QStringLiteral("bob"));
            setPolicy(home, QStringLiteral("b-nobody"), QStringLiteral("everyone"));
            logIn(home, QStringLiteral("alice"));
            if (change == QStringLiteral("copy missing")) {
                for (const char *path : lists)
                    copies.remove(keyOf(url, path));
            } else if (change == QStringLiteral("copy corrupt")) {
                // Opening for writing empties the file, and it is closed at the end of this block,
                // before the next request reads it.
                QFile file(copies.fileOf(marketKey));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("not a kept reply");
            } else {
                // Valid, with the same validator, but without bob's unchanged setup.
                KeptReply kept = *copies.read(marketKey);
                const JsonArray list =
                    WebService::decodeJsonBody(kept.body, kept.contentType).toArray();
                // The opening bracket makes the size 1, so the first element gets no comma and
                // later ones do: "[", "[x", "[x,y", then "]".
                QByteArray body = "[";
                for (const JsonValue &element : list)
                    if (element.toObject().value(QStringLiteral("id")).toString() !=
                        QStringLiteral("b-everyone"))
                        body += (body.size() > 1 ? "," : "") + element.toJson().toUtf8();
                kept.body = body + "]";
                QVERIFY(copies.write(marketKey, kept));
            }
        }

        // Opened after the changes, so the requests that prepared the case are not counted.
        LogCapture log;
        QList<Result<JsonArray>> results;
        for (const char *path : lists)
            results << await(access.requestKeptList(path));
        QCOMPARE(statusesOf(log, Protocol::kMarketSetups), market);
        // Only the first answer is checked. value(0) gives an empty string if there was no
        // request, so the comparison fails instead of reading past the end.
        QCOMPARE(statusesOf(log, Protocol::kMySetups).value(0), own);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(results[i].ok());
            // Asked for after the kept request and with no change in between, so both describe the
            // same state of the service.
            const QByteArray plain = plainBody(home, url, lists[i]);
            const auto kept = copies.read(keyOf(url, lists[i]));
            QVERIFY(kept);
            // Comparing bytes is stricter than comparing values: key order, spacing and the order
            // of the setups have to match too. The decoded result is checked next, as the list
            // handed to the caller could differ from the one that was stored.
            QCOMPARE(kept->body, plain);
            QCOMPARE(results[i].value,
                     WebService::decodeJsonBody(plain, kept->contentType).toArray());
        }
    }
};

QTEST_GUILESS_MAIN(TestListChanges)
#include "test_list_changes.moc"
