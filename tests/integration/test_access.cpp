// The account session: login, account creation, restore, logout, user id and the version
// check, against the reference service and, for replies it never gives, a test server.
#include "log_capture.h"
#include "logic/access_handler.h"
#include "logic/service_protocol.h"
#include "logic/startup.h"
#include "service_fixture.h"
#include "service_process.h"
#include "temp_home.h"
#include "test_http_server.h"

#include <QTest>
#include <QTimeZone>

using Reply = TestHttpServer::Reply;

namespace {

// An invalid QVariant turns into an empty string, so a token that was never saved and one that was
// cleared both compare equal to QString() here.
QString savedToken(TempHome &home)
{
    return home.settings().getSetting(QStringLiteral("token")).value.toString();
}

} // namespace

// Each test builds its own TempHome, so sessions, saved tokens and user ids of one test cannot
// leak into the next and the tests may run in any order.
class TestAccess : public QObject {
    Q_OBJECT
private slots:
    void loginStartsTheSessionInLowerCase()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        // Created first so that Alice becomes user 2; the expected "alice~2~" prefix and the user
        // id below both depend on this order.
        QVERIFY(
            await(home.access().createAccount(QStringLiteral("Someone"), QStringLiteral("pw"))));
        QVERIFY(await(
            home.access().createAccount(QStringLiteral("Alice"), QStringLiteral("s3cret pass"))));
        // Creating an account does not log in; the session starts with tryLogin.
        QVERIFY(!home.access().username());

        LogCapture log;
        QVERIFY(
            await(home.access().tryLogin(QStringLiteral("ALICE"), QStringLiteral("s3cret pass"))));
        QCOMPARE(home.access().username(), std::optional<QString>(QStringLiteral("alice")));
        const QString token = home.access().token().value_or(QStringLiteral(""));
        QVERIFY(token.startsWith(QStringLiteral("alice~2~")));
        QCOMPARE(home.access().userId(), 2);
        QCOMPARE(savedToken(home), token);
        QVERIFY(log.has(QStringLiteral("logged in as alice")));
        // section('~', 2) is everything from the third part on, for "alice~2~abc" the "abc". That
        // secret must not reach the log. Were it empty, contains() would hold for every line and
        // the check would fail.
        for (const auto &line : log.lines())
            QVERIFY2(!line.contains(token.section(u'~', 2)), qPrintable(line));

        // The next start restores it from the saved token alone.
        // The log covers the settings' load as well: the token is read there.
        LogCapture again;
        // Drops the session held in memory. The check that no token is present comes before the
        // restore, so what follows can only come from the saved settings.
        home.restart();
        QVERIFY(!home.access().token());
        QVERIFY(await(Startup::restoreSession(home.state())));
        QCOMPARE(home.access().username(), std::optional<QString>(QStringLiteral("alice")));
        QCOMPARE(home.access().token(), std::optional<QString>(token));
        QVERIFY(again.has(QStringLiteral("relogging in alice")));
        for (const auto &line : again.lines())
            QVERIFY2(!line.contains(token.section(u'~', 2)), qPrintable(line));
    }

    // A refusal by the service makes tryLogin and createAccount return false, logs one message for
    // the user and saves no token.
    void refusedLoginsAndAccounts()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        QVERIFY(await(home.access().createAccount(QStringLiteral("bob"), QStringLiteral("pw"))));

        LogCapture log;
        QVERIFY(!await(home.access().tryLogin(QStringLiteral("bob"), QStringLiteral("wrong"))));
        QVERIFY(!home.access().username() && !home.access().token());
        // The whole remaining log is compared, so a second message besides the refusal would fail
        // too; the request itself is counted separately below.
        QCOMPARE(log.withoutRequestLog(),
                 QStringList({QStringLiteral("Wrong user name or password.")}));
        QCOMPARE(log.startingWith(QStringLiteral("[http] POST /tuneshelf/login.php ")).size(), 1);

        log.clear();
        // "BOB" collides with the existing "bob": a name that differs only in case counts as
        // taken.
        QVERIFY(
            !await(home.access().createAccount(QStringLiteral("BOB"), QStringLiteral("other"))));
        QCOMPARE(log.withoutRequestLog(),
                 QStringList({QStringLiteral("This user name is already taken.")}));
        QCOMPARE(savedToken(home), QString());
    }

    void aLoginWithoutAUsableTokenLeavesTheSession_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        // The login is for "dave", so a well-formed token whose first part is another name must
        // not start a session.
        QTest::newRow("another user's token") << QByteArray(R"({"token": "mallory~9~x"})") << 200;
        QTest::newRow("token not a text") << QByteArray(R"({"token": 17})") << 200;
        QTest::newRow("empty object") << QByteArray("{}") << 200;
        QTest::newRow("server error") << QByteArray("oops") << 500;
        QTest::newRow("not JSON") << QByteArray("<html>") << 200;
        QTest::newRow("a list") << QByteArray("[]") << 200;
    }
    // For these replies tryLogin still returns true: false stands for refused credentials, not for
    // a missing session. A caller has to look at the username or token to know whether the login
    // took effect.
    void aLoginWithoutAUsableTokenLeavesTheSession()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        TestHttpServer server([&](const auto &) { return Reply::json(reply, status); });
        TempHome home;
        useService(home, server.url());
        // An earlier session that must survive the failed login. It lives in memory only, which is
        // why the saved token is still expected to be empty at the end.
        home.access().setSession(QStringLiteral("carol"), QStringLiteral("carol~3~abc"));

        QVERIFY(await(home.access().tryLogin(QStringLiteral("Dave"), QStringLiteral("pw"))));
        // The name goes out in lower case while the password is sent as typed. The fields are
        // compared as a list, so their order counts as well.
        QCOMPARE(server.requests().first().form(),
                 (QList<std::pair<QString, QString>>{
                     {QStringLiteral("username"), QStringLiteral("dave")},
                     {QStringLiteral("password"), QStringLiteral("pw")}}));
        QCOMPARE(home.access().username(), std::optional<QString>(QStringLiteral("carol")));
        QCOMPARE(home.access().token(), std::optional<QString>(QStringLiteral("carol~3~abc")));
        QCOMPARE(savedToken(home), QString());
        // The server gives the same reply to this request, and account creation does not take it
        // for a refusal either, not even with status 500.
        QVERIFY(await(home.access().createAccount(QStringLiteral("Dave"), QStringLiteral("pw"))));
    }

    void userIdComesFromTheToken_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<int>("id");
        QTest::newRow("no session") << std::optional<QString>() << -1;
        QTest::newRow("no ~") << std::optional<QString>(QStringLiteral("bob")) << -1;
        QTest::newRow("not a number") << std::optional<QString>(QStringLiteral("bob~x~1")) << -1;
        // Empty parts count: the second part of "bob~~1" is the empty one, so the result is -1 and
        // not 1.
        QTest::newRow("empty part") << std::optional<QString>(QStringLiteral("bob~~1")) << -1;
        QTest::newRow("number") << std::optional<QString>(QStringLiteral("bob~17~abc")) << 17;
        QTest::newRow("no secret") << std::optional<QString>(QStringLiteral("bob~17")) << 17;
    }
    void userIdComesFromTheToken()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(int, id);
        TempHome home;
        // Only the token is set and the name stays absent, so the id has to come from the token's
        // second part: "bob~17~abc" gives 17.
        home.access().setSession(home.access().username(), token);
        QCOMPARE(home.access().userId(), id);
    }

    void logoutForgetsTheSavedToken()
    {
        TempHome home;
        // Written straight into the settings without a login; reLogin builds the session from this
        // text.
        home.settings().updateSetting(QStringLiteral("token"), QStringLiteral("erin~5~abc"));
        QVERIFY(await(home.access().reLogin()));
        home.access().logout();
        QVERIFY(!home.access().username() && !home.access().token());
        QCOMPARE(savedToken(home), QString());

        home.restart();
        LogCapture log;
        // An emptied token counts as nothing to restore, so the result is false and no name is
        // set.
        QVERIFY(!await(Startup::restoreSession(home.state())));
        QCOMPARE(home.access().token(),
                 std::optional<QString>(QStringLiteral(""))); // empty, not absent
        QVERIFY(!home.access().username());
        QVERIFY(log.has(QStringLiteral("could not relogin")));
    }

    void logoutEndsTheSessionOnTheService()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        QVERIFY(await(home.access().createAccount(QStringLiteral("alice"), QStringLiteral("pw"))));
        QVERIFY(await(home.access().tryLogin(QStringLiteral("alice"), QStringLiteral("pw"))));
        const QString token = home.access().token().value_or(QString());
        // Shows that the service accepts the token before the logout, so the refusal further down
        // can only be due to the logout.
        QVERIFY(await(home.access().requestList(Protocol::kMySetups)).ok());

        LogCapture log;
        home.access().logout();
        QVERIFY(!home.access().token());
        // The request goes out on its own; once the service has it, the old token is refused.
        home.access().setSession(home.access().username(), token);
        // QTRY_COMPARE evaluates its expression again on every try, so each round sends a new
        // request until the service refuses the token or the time runs out.
        QTRY_COMPARE(await(home.access().requestList(Protocol::kMySetups)).failure,
                     Failure::Status);
        QCOMPARE(log.startingWith(QStringLiteral("[http] POST /tuneshelf/logout.php ")).size(), 1);
        for (const auto &line : log.lines())
            QVERIFY2(!line.contains(token.section(u'~', 2)), qPrintable(line));
    }

    void restoreWaitsForTheSettings()
    {
        TempHome home;
        home.settings().updateSetting(QStringLiteral("token"), QStringLiteral("erin~5~abc"));
        // Returns before the settings are loaded. The check on the next line makes sure of that;
        // with settings already loaded the test would pass without any waiting.
        home.restart(/*waitForSettings=*/false);
        QVERIFY(!home.settings().loaded);
        QVERIFY(await(Startup::restoreSession(home.state())));
        QCOMPARE(home.access().username(), std::optional<QString>(QStringLiteral("erin")));
    }

    void versionCheck_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QDateTime>("until");
        const QDateTime in2030(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc());
        // Second precision and no offset, since this is local time. The expected value is parsed
        // back from this text because the original still carries milliseconds and would not
        // compare equal.
        const QString yesterday = QDateTime::currentDateTime().addDays(-1).toString(Qt::ISODate);
        QTest::newRow("no entry for 2")
            << QByteArray(R"([{"1": "2020-01-01"}])") << true << QDateTime();
        // Traced: the entry for 1 is ignored although it is past, null sets nothing, then 2030 is
        // taken; "3" is the second member of its object and is not read.
        QTest::newRow("first member only, null skipped, the last wins")
            << QByteArray(
                   R"([{"1": "2001-01-01"}, {"2": null}, {"2": "2030-01-01T00:00:00Z", "3": 1}])")
            << true << in2030;
        QTest::newRow("dated yesterday") << ("[{\"2\": \"" + yesterday.toUtf8() + "\"}]") << false
                                         << QDateTime::fromString(yesterday, Qt::ISODate);
        QTest::newRow("a date that does not parse")
            << QByteArray(R"([{"2": "soon"}])") << true << QDateTime();
        // "02" is read as the number 2, and 02:00 at offset +02:00 is midnight UTC, the same
        // instant as in2030.
        QTest::newRow("blank separator and offset")
            << QByteArray(R"([{"02": "2030-01-01 02:00:00+02:00"}])") << true << in2030;
        // The date is past, but without the surrounding list it does not count and the version
        // stays usable.
        QTest::newRow("an object, not a list")
            << QByteArray(R"({"2": "2001-01-01"})") << true << QDateTime();
        QTest::newRow("not JSON") << QByteArray("<html>") << true << QDateTime();
    }
    void versionCheck()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, usable);
        QFETCH(QDateTime, until);
        TestHttpServer server([&](const auto &) { return Reply::json(reply); });
        TempHome home;
        useService(home, server.url());
        LogCapture log;
        QCOMPARE(await(home.access().getVersionInfo()), usable);
        QCOMPARE(
            server.requests().first().form(),
            (QList<std::pair<QString, QString>>{{QStringLiteral("ver"), QStringLiteral("2")}}));
        // A missing date is mapped to an invalid QDateTime, which is what the rows without a date
        // expect. Valid ones compare as instants, whatever their offset.
        QCOMPARE(home.access().usableUntil().value_or(QDateTime()), until);
        QCOMPARE(
            log.startingWith(AccessHandler::versionLabel() + QStringLiteral(" - usable until "))
                .size(),
            1);
    }

    void aLaterCheckWithoutAnEntryKeepsTheDate()
    {
        // The server's handler captures this by reference, so assigning to it later changes the
        // next answer.
        QByteArray reply = R"([{"2": "2030-06-01"}])";
        TestHttpServer server([&](const auto &) { return Reply::json(reply); });
        TempHome home;
        useService(home, server.url());
        QVERIFY(await(home.access().getVersionInfo()));
        reply = "[]";
        QVERIFY(await(home.access().getVersionInfo()));
        // The date from the first check stays although the second reply was an empty list. A date
        // without a time means midnight local time, hence no time zone here.
        QCOMPARE(home.access().usableUntil(),
                 std::optional(QDateTime(QDate(2030, 6, 1), QTime(0, 0))));
    }

    void versionCheckAgainstTheService()
    {
        // The past date belongs to version 1 and must not make version 2 unusable.
        ServiceProcess service({QStringLiteral("--version-info"), QStringLiteral("1=2020-01-01"),
                                QStringLiteral("--version-info"), QStringLiteral("2=2030-01-01")});
        TempHome home;
        useService(home, service.url());
        QVERIFY(await(home.access().getVersionInfo()));
        QCOMPARE(home.access().usableUntil()->date(), QDate(2030, 1, 1));
    }
};

// No widgets are created here, so a QCoreApplication is enough; it still provides the event loop
// that the awaited requests need.
QTEST_GUILESS_MAIN(TestAccess)
#include "test_access.moc"
