// The start driven by the login screen: the progress indicator while the settings load, a
// saved session going straight to My Setups, the form without one, the game-not-found
// dialog and its answers, and a service that cannot be reached.
#include "app/my_app.h"
#include "gui_helpers.h"
#include "log_capture.h"
#include "logic/access_handler.h"
#include "logic/service_protocol.h"
#include "service_process.h"
#include "temp_home.h"
#include "test_http_server.h"
#include "widgets/account/account_menu.h"
#include "widgets/account/create_account_view.h"
#include "widgets/account/login_view.h"
#include "widgets/controls/form_message.h"
#include "widgets/controls/progress_ring.h"
#include "widgets/controls/text_field.h"
#include "widgets/frame/title_general.h"
#include "widgets/settings/game_missing_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Notes whether the login form was ever shown while it lives.
class FormWatch {
public:
    // Polls on a 1 ms timer, so it looks only while the event loop runs, and a form shown and
    // hidden between two ticks goes unnoticed. The navigator is held as a bare pointer and has to
    // outlive the watch. The connection ends with timer_, so the captured this is not used after
    // the watch is gone.
    explicit FormWatch(Navigator *nav)
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this, nav] {
            // Another page on top gives null here and leaves seen_ as it is.
            if (auto *login = qobject_cast<LoginView *>(nav->topPage()))
                seen_ = seen_ || login->isFormShown();
        });
        timer_.start();
    }
    // Once true it stays true, so a single check at the end of a test covers the whole time since
    // the watch was made.
    bool seen() const { return seen_; }

private:
    QTimer timer_;
    bool seen_ = false;
};

// Null when the page on top is not the login screen. A test that calls straight through the result
// relies on being on that screen.
LoginView *loginOn(Navigator *nav)
{
    return qobject_cast<LoginView *>(nav->topPage());
}

// A session token saved by an earlier run; the settings are loading again.
void savedSession(TempHome &home, const QString &token)
{
    // The token goes in before the restart, so that the settings loaded afterwards contain it. The
    // user name is the part before the first "~": "bob~4~t0ken" is bob's session.
    home.settings().updateSetting(QStringLiteral("token"), token);
    home.restart(false);
}

} // namespace

// Qt Test calls the private slots one by one. A slot ending in _data fills the table for the slot
// of the same name, which then runs once per row, with init() before and cleanup() after each run.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    // Every test starts out with a service that cannot be reached. A test that needs answers puts
    // its own ServiceUrl on the stack over this one; as a local it is destroyed before cleanup()
    // drops this one.
    void init() { service_ = std::make_unique<gui::ServiceUrl>(deadServiceUrl()); }
    void cleanup() { service_.reset(); }

    // The service is dead here, so the saved token alone has to carry the start to My Setups; no
    // answer confirms the session.
    void savedSessionGoesStraightToMySetups()
    {
        TempHome home;
        home.generate({.setups = 5, .motecPairs = 0, .oddEntries = false});
        savedSession(home, QStringLiteral("bob~4~t0ken"));
        LogCapture log;
        MyApp app(home.state());
        app.show();
        Navigator *nav = app.navigator();
        LoginView *login = loginOn(nav);
        QVERIFY(login);
        // No event loop has run since the window was made, so the load cannot have finished and
        // the progress indicator must be what the user sees. These checks have to stay ahead of
        // the first wait.
        QVERIFY(!home.settings().loaded);
        QVERIFY(!login->isFormShown());
        QVERIFY(login->findChild<ProgressRing *>());
        // Started before the wait, so it covers the whole way from the progress indicator to My
        // Setups.
        FormWatch watch(nav);

        QVERIFY(gui::waitForTop(nav, QStringLiteral("/mysetups")));
        // A single name in the list means My Setups replaced the login screen instead of lying on
        // top of it.
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/mysetups")}));
        QVERIFY(!watch.seen());
        QVERIFY(log.has(QStringLiteral("relogging in bob")));
        // The 5 is the number of setups generated above, so the scan found each of them once.
        QVERIFY(log.has(QStringLiteral("found 5 local setups.")));
        auto *bar = nav->topPage()->findChild<TitleGeneral *>();
        // The button shows the name from the token in capitals, though the token holds "bob".
        QCOMPARE(bar->accountButton()->text(), QStringLiteral("BOB"));
    }

    void emptyTokenShowsForm()
    {
        TempHome home;
        // No token was stored, so the reloaded settings hold no session to go on with.
        home.restart(false);
        LogCapture log;
        MyApp app(home.state());
        app.show();
        Navigator *nav = app.navigator();
        LoginView *login = loginOn(nav);
        QVERIFY(!login->isFormShown());
        // The form is hidden at first and appears only once events are processed, hence a retrying
        // check after the plain one above.
        QTRY_VERIFY(login->isFormShown());
        QVERIFY(log.has(QStringLiteral("could not relogin")));
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/login")}));
        QCOMPARE(login->userField()->label(), QStringLiteral("Username"));
        QCOMPARE(login->passwordField()->label(), QStringLiteral("Password"));
        QCOMPARE(login->passwordField()->edit()->echoMode(), QLineEdit::Password);
        QCOMPARE(login->submitButton()->text(), QStringLiteral("Submit"));
        QCOMPARE(login->createAccountButton()->text(), QStringLiteral("Create Account"));
        QCOMPARE(login->findChild<QWidget *>(QStringLiteral("loginCard"))->size(), QSize(320, 320));

        // Leads to the create-account screen in place of the login screen, so the list again holds
        // one name.
        login->createAccountButton()->click();
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/createAccount")}));
    }

    // Enter in either field logs in as "Submit" does. The service cannot be reached: the
    // login counts as done and the program goes on without a session.
    void enterLogsIn_data()
    {
        QTest::addColumn<bool>("inPassword");
        QTest::newRow("in the user name") << false;
        QTest::newRow("in the password") << true;
    }
    // Runs once per row. Both fields are filled in either case; only the field that receives Enter
    // differs.
    void enterLogsIn()
    {
        QFETCH(bool, inPassword);
        TempHome home;
        home.generate({.setups = 2, .motecPairs = 0, .oddEntries = false});
        MyApp app(home.state());
        app.show();
        Navigator *nav = app.navigator();
        LoginView *login = loginOn(nav);
        QTRY_VERIFY(login->isFormShown());
        // Real key events, not setText(), because the keyboard path is what is tested here.
        QTest::keyClicks(login->userField()->edit(), QStringLiteral("Someone"));
        QTest::keyClicks(login->passwordField()->edit(), QStringLiteral("pw"));
        QTest::keyClick(inPassword ? login->passwordField()->edit() : login->userField()->edit(),
                        Qt::Key_Return);
        QVERIFY(gui::waitForTop(nav, QStringLiteral("/mysetups")));
        // "Someone" was typed, but without an answer from the service no user is logged in, even
        // though My Setups has opened.
        QCOMPARE(home.access().username(), std::nullopt);
    }

    void chainRunsAgainAfterLogout()
    {
        TempHome home;
        home.generate({.setups = 3, .motecPairs = 0, .oddEntries = false});
        savedSession(home, QStringLiteral("eve~9~t"));
        MyApp app(home.state());
        app.show();
        Navigator *nav = app.navigator();
        QVERIFY(gui::waitForTop(nav, QStringLiteral("/mysetups")));
        auto *bar = nav->topPage()->findChild<TitleGeneral *>();
        bar->toggleAccountMenu();
        // The capture starts after the first run of the chain has reached My Setups, so the "found
        // 3 local setups." checked at the end can only come from the second run.
        LogCapture log;
        bar->accountMenu()->logoutEntry()->click();
        LoginView *login = loginOn(nav);
        // Checked at once, without retrying: after a logout the settings are already loaded, so
        // the form has to be there as soon as the login screen is.
        QVERIFY(login && login->isFormShown());
        login->userField()->edit()->setText(QStringLiteral("eve"));
        login->passwordField()->edit()->setText(QStringLiteral("pw"));
        login->submitButton()->click();
        // The login cannot reach the service, yet it counts as done and starts the chain again.
        QVERIFY(gui::waitForTop(nav, QStringLiteral("/mysetups")));
        QVERIFY(log.has(QStringLiteral("found 3 local setups.")));
    }

    // The "after" column is compared only when the program goes on; for "leave app" the test
    // checks just the exit status.
    void gameMissing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("exitStatus"); // -1: the program goes on
        QTest::newRow("leave app") << "leave" << QStringList({QStringLiteral("/login")}) << 1;
        QTest::newRow("go to settings")
            << "settings" << QStringList({QStringLiteral("/settings")}) << -1;
        QTest::newRow("tap beside it")
            << "outside" << QStringList({QStringLiteral("/mysetups")}) << -1;
    }
    void gameMissing()
    {
        QFETCH(QString, answer);
        TempHome home; // no game folder in this home
        savedSession(home, QStringLiteral("bob~4~t0ken"));
        MyApp app(home.state());
        app.show();
        int exitStatus = -1;
        // Replaces the real exit, which would end the test program, with one that only notes the
        // status. It has to be in place before the dialog can be answered. A status still at -1 at
        // the end means exit was never called.
        app.ui().exit = [&](int status) { exitStatus = status; };
        Navigator *nav = app.navigator();
        LogCapture log;
        QVERIFY(gui::waitForTop(nav, QStringLiteral("game-missing")));
        // The dialog is a route of its own above the login page, so it is fetched with top(),
        // while topPage() is used for the pages.
        auto *dialog = qobject_cast<GameMissingDialog *>(nav->top());
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("title"))->text(),
                 QStringLiteral("Assetto Corsa Competizione was not found"));
        QCOMPARE(dialog->leaveButton()->text(), QStringLiteral("Leave app"));
        QCOMPARE(dialog->settingsButton()->text(), QStringLiteral("Go to settings"));

        // The chain goes on with an empty catalogue while the dialog is open, and ends
        // without taking the user's answer away.
        QTRY_VERIFY(home.friends().friendsLoaded()); // the last step
        // Time for a page change that the end of the chain might still cause; without this pause
        // the check below could pass too early.
        QTest::qWait(100);
        QCOMPARE(nav->routeNames(),
                 QStringList({QStringLiteral("/login"), QStringLiteral("game-missing")}));

        if (answer == QStringLiteral("leave"))
            dialog->leaveButton()->click();
        else if (answer == QStringLiteral("settings"))
            dialog->settingsButton()->click();
        else
            gui::tapOutsideDialog(nav);
        // Lets whatever the answer has queued run before the result is read.
        QTest::qWait(50);
        // Compares with the column of the same name: 1 for "leave app", -1 for the other two rows.
        QTEST(exitStatus, "exitStatus");
        if (answer != QStringLiteral("leave"))
            QTEST(nav->routeNames(), "after");
    }

    void gameMissingAnsweredBeforeTheEnd()
    {
        // A slow service keeps the chain going while the user answers.
        TestHttpServer slow([](const TestHttpServer::Request &) {
            // Holds each reply back for 700 ms. qWait() goes on processing events meanwhile, where
            // a plain sleep would block the thread.
            QTest::qWait(700);
            return TestHttpServer::Reply::json("[]");
        });
        // Takes the place of the dead service from init() for this test.
        gui::ServiceUrl service(slow.url());
        TempHome home;
        savedSession(home, QStringLiteral("bob~4~t0ken"));
        MyApp app(home.state());
        app.show();
        Navigator *nav = app.navigator();
        LogCapture log;
        QVERIFY(gui::waitForTop(nav, QStringLiteral("game-missing")));
        gui::tapOutsideDialog(nav);
        // The chain has not ended yet, so closing the dialog uncovers the login screen. In
        // gameMissing() the same tap comes after the end and leads to My Setups.
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/login")}));
        // When the loading ends, My Setups takes the login screen's place.
        QVERIFY(gui::waitForTop(nav, QStringLiteral("/mysetups")));
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/mysetups")}));
    }

    // One account's whole way against a running service: created, refused as a duplicate, refused
    // for a wrong password, logged in, and picked up again at the next start. Each part builds on
    // the state the one before it left, so the order matters.
    void createAccountAndLogIn()
    {
        // Declared first, so it is destroyed last: the home and the windows go while the service
        // still runs.
        ServiceProcess service;
        gui::ServiceUrl url(service.url());
        TempHome home;
        home.generate({.setups = 4, .motecPairs = 0, .oddEntries = false});
        // Held by pointer so that it can be destroyed halfway through, before the home is
        // restarted.
        auto app = std::make_unique<MyApp>(home.state());
        app->show();
        Navigator *nav = app->navigator();
        QTRY_VERIFY(loginOn(nav)->isFormShown());
        loginOn(nav)->createAccountButton()->click();

        // The create-account screen replaced the login screen: nothing beneath it.
        auto *create = qobject_cast<CreateAccountView *>(nav->topPage());
        QVERIFY(create && create->isFormShown());
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/createAccount")}));
        QCOMPARE(QStringList({create->userField()->label(), create->passwordField()->label(),
                              create->repeatField()->label()}),
                 QStringList({QStringLiteral("username"), QStringLiteral("password"),
                              QStringLiteral("repeat password")}));
        QCOMPARE(create->repeatField()->edit()->echoMode(), QLineEdit::Password);
        // The spy has to exist before the click, or an early answer would be missed. The signal's
        // first argument tells whether the account was created.
        QSignalSpy answered(create, &CreateAccountView::answered);
        QTest::keyClicks(create->userField()->edit(), QStringLiteral("Newcomer"));
        // The blanks at both ends are deliberate: the login below tries the same password without
        // them and must fail.
        QTest::keyClicks(create->passwordField()->edit(), QStringLiteral(" spaced pw "));
        QTest::keyClicks(create->repeatField()->edit(), QStringLiteral(" spaced pw "));
        create->submitButton()->click();
        QVERIFY(answered.wait(10000));
        QCOMPARE(answered.first().first().toBool(), true);
        QVERIFY(gui::waitForTop(nav, QStringLiteral("/login")));

        // The same name again is refused: the form stays as it was.
        nav->replace(QStringLiteral("/createAccount"));
        // Replacing the route made a new page, so the pointer has to be fetched again and a new
        // spy set on it.
        create = qobject_cast<CreateAccountView *>(nav->topPage());
        QSignalSpy refused(create, &CreateAccountView::answered);
        // Differs from "Newcomer" only in the capital; the refusal shows that names are compared
        // without regard to case.
        create->userField()->edit()->setText(QStringLiteral("newcomer"));
        create->passwordField()->edit()->setText(QStringLiteral("other"));
        create->repeatField()->edit()->setText(QStringLiteral("other"));
        create->submitButton()->click();
        QVERIFY(refused.wait(10000));
        QCOMPARE(refused.first().first().toBool(), false);
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/createAccount")}));
        QCOMPARE(create->userField()->text(), QStringLiteral("newcomer"));
        nav->replace(QStringLiteral("/login"));

        // A wrong password keeps the form; the password exactly as typed logs in, and the
        // user name in capitals is the lower-case user.
        LoginView *login = loginOn(nav);
        QVERIFY(login->isFormShown());
        QSignalSpy loginAnswered(login, &LoginView::loginAnswered);
        login->userField()->edit()->setText(QStringLiteral("NEWCOMER"));
        // The right password with its outer blanks cut off. If either the program or the service
        // trimmed passwords, this login would succeed.
        login->passwordField()->edit()->setText(QStringLiteral("spaced pw"));
        login->submitButton()->click();
        QVERIFY(loginAnswered.wait(10000));
        QCOMPARE(loginAnswered.first().first().toBool(), false);
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/login")}));
        QCOMPARE(login->userField()->text(), QStringLiteral("NEWCOMER"));
        // A refused login must not leave a user behind.
        QCOMPARE(home.access().username(), std::nullopt);

        // Only the password is replaced; the user field still holds "NEWCOMER" from the refused
        // try.
        login->passwordField()->edit()->setText(QStringLiteral(" spaced pw "));
        login->submitButton()->click();
        QVERIFY(gui::waitForTop(nav, QStringLiteral("/mysetups")));
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/mysetups")}));
        // The session carries the lower-case name, not the spelling typed into the form.
        QCOMPARE(home.access().username(), std::optional<QString>(QStringLiteral("newcomer")));
        // The token is stored under the same key that savedSession() writes, and begins with the
        // user name and "~".
        QVERIFY(home.settings()
                    .getSetting(QStringLiteral("token"))
                    .value.toString()
                    .startsWith(QStringLiteral("newcomer~")));
        auto *bar = nav->topPage()->findChild<TitleGeneral *>();
        QCOMPARE(bar->accountButton()->text(), QStringLiteral("NEWCOMER"));

        // The next start goes straight to My Setups with the saved session.
        app.reset(); // the window goes before the state it was handed
        // Loads the settings anew from what the first window saved, so the next start depends on
        // the stored token and not on anything kept in memory.
        home.restart(false);
        MyApp next(home.state());
        next.show();
        FormWatch watch(next.navigator());
        QVERIFY(gui::waitForTop(next.navigator(), QStringLiteral("/mysetups")));
        QVERIFY(!watch.seen());
        QCOMPARE(home.access().username(), std::optional<QString>(QStringLiteral("newcomer")));
    }

    void differentPasswordsSendNothing()
    {
        TestHttpServer server;
        gui::ServiceUrl url(server.url());
        TempHome home;
        // The second argument is the route to start on, which skips the login screen.
        MyApp app(home.state(), QStringLiteral("/createAccount"));
        app.show();
        auto *create = qobject_cast<CreateAccountView *>(app.navigator()->topPage());
        QVERIFY(create->isFormShown());
        QSignalSpy answered(create, &CreateAccountView::answered);
        create->userField()->edit()->setText(QStringLiteral("someone"));
        create->passwordField()->edit()->setText(QStringLiteral("one"));
        create->repeatField()->edit()->setText(QStringLiteral("two"));
        create->submitButton()->click();
        // Nothing can be waited for when nothing should happen, so a request sent by mistake gets
        // 100 ms to show up.
        QTest::qWait(100);
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(answered.count(), 0);
        QCOMPARE(app.navigator()->routeNames(), QStringList({QStringLiteral("/createAccount")}));
        QCOMPARE(create->message()->text(), CreateAccountView::passwordsDifferText());
        // With equal ones the request goes out, the password exactly as typed.
        create->repeatField()->edit()->setText(QStringLiteral("one"));
        create->submitButton()->click();
        // The count was still 0 above, so this waits for the first answer of all.
        QVERIFY(answered.wait(5000));
        // One request after two presses of the button: the press with "one" and "two" sent
        // nothing.
        QCOMPARE(server.requests().size(), 1);
        const auto form = server.requests().first().form();
        QVERIFY(form.contains(
            std::pair<QString, QString>(QStringLiteral("password"), QStringLiteral("one"))));
        QVERIFY(form.contains(
            std::pair<QString, QString>(QStringLiteral("username"), QStringLiteral("someone"))));
    }

    // Enter in any field submits, the user name's too. The back button leads to the login
    // form.
    void createAccountByKeyboardAndTheWayBack()
    {
        TestHttpServer server;
        gui::ServiceUrl url(server.url());
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/createAccount"));
        app.show();
        Navigator *nav = app.navigator();
        auto *create = qobject_cast<CreateAccountView *>(nav->topPage());
        QVERIFY(create->isFormShown());
        QSignalSpy answered(create, &CreateAccountView::answered);
        create->userField()->edit()->setText(QStringLiteral("someone"));
        create->passwordField()->edit()->setText(QStringLiteral("pw"));
        create->repeatField()->edit()->setText(QStringLiteral("pw"));
        // Enter goes to the first field, not the last, since every field has to submit.
        QTest::keyClick(create->userField()->edit(), Qt::Key_Return);
        QVERIFY(answered.wait(5000));
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(gui::waitForTop(nav,
                                QStringLiteral("/login"))); // the test server's empty reply creates

        nav->replace(QStringLiteral("/createAccount"));
        create = qobject_cast<CreateAccountView *>(nav->topPage());
        QVERIFY(create->backButton()->isVisible());
        gui::click(create->backButton());
        QVERIFY(gui::waitForTop(nav, QStringLiteral("/login")));
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/login")}));
        // Still the one request from creating the account: going back sends nothing.
        QCOMPARE(server.requests().size(), 1);
    }

    void createAccountWaitsForSettings()
    {
        // With false the settings are not loaded yet, which keeps the form back.
        TempHome home(false);
        MyApp app(home.state(), QStringLiteral("/createAccount"));
        auto *create = qobject_cast<CreateAccountView *>(app.navigator()->topPage());
        QVERIFY(!create->isFormShown());
        QVERIFY(create->findChild<ProgressRing *>());
        // The retrying check runs the event loop, in which the load finishes and the form takes
        // over from the progress indicator.
        QTRY_VERIFY(create->isFormShown());
    }

    // A service that takes the connection and says nothing: after a few seconds the
    // progress indicator offers a way out; taken, My Setups opens at once, marked offline.
    void aSilentServiceOffersWorkOffline()
    {
        TestHttpServer server;
        server.setSilent(true);
        gui::ServiceUrl url(server.url());
        TempHome home;
        home.generate({.setups = 5, .motecPairs = 0, .oddEntries = false});
        savedSession(home, QStringLiteral("bob~4~t0ken"));
        MyApp app(home.state());
        app.show();
        Navigator *nav = app.navigator();
        LoginView *login = loginOn(nav);
        QVERIFY(login);
        // The button does not exist until it is offered and the getter returns null, so the
        // condition below tests the pointer before asking whether it is visible.
        QVERIFY(!login->workOfflineButton());
        // The limit is in milliseconds: the time after which the button is due, plus 3 seconds of
        // slack for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(login->workOfflineButton() &&
                                     login->workOfflineButton()->isVisible(),
                                 int(LoginView::kWorkOfflineAfter.count()) + 3000);
        QCOMPARE(login->workOfflineButton()->text(), QStringLiteral("Work offline"));
        // The button comes in addition to the progress indicator: the start is still waiting and
        // has not given up.
        QVERIFY(login->findChild<ProgressRing *>()->isVisible());
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/login")}));
        // Saves a picture only when the variable names a folder; in an ordinary run it is unset,
        // reads as empty and is skipped.
        if (const QByteArray dir = qgetenv("TUNESHELF_GRAB_DIR"); !dir.isEmpty())
            app.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/work_offline.png"));

        // Taken right before the click, so that the comparison further down counts only
        // connections opened after the choice.
        const int connections = server.connections();
        gui::click(login->workOfflineButton());
        // A shorter limit of 3 seconds: the page must not wait for the silent service any more.
        QVERIFY(gui::waitForTop(nav, QStringLiteral("/mysetups"), 3000));
        auto *bar = nav->topPage()->findChild<TitleGeneral *>();
        QVERIFY(bar);
        QVERIFY(bar->offlineMark()->isVisible());
        // Nothing more was asked once the user chose to work offline.
        QCOMPARE(server.connections(), connections);
        if (const QByteArray dir = qgetenv("TUNESHELF_GRAB_DIR"); !dir.isEmpty())
            bar->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/offline_mark.png"));
    }

    // The window closes while a request of the start waits, as the program's main closes
    // it: the window, then the state, then both torn down. The chain stops where it waits:
    // no scan, no list, no page opens after the close, and nothing runs on what is gone.
    void closingWhileTheStartWaits_data()
    {
        // Each row names the request that never gets its reply, so the chain is caught at a
        // different step every time.
        QTest::addColumn<QByteArray>("hangs");
        QTest::newRow("the MoTeC uploads") << QByteArray(Protocol::kGetMotec);
        QTest::newRow("the own list") << QByteArray(Protocol::kMySetups);
        QTest::newRow("the marketplace") << QByteArray(Protocol::kMarketSetups);
        QTest::newRow("the friends") << QByteArray(Protocol::kGetFriends);
    }
    void closingWhileTheStartWaits()
    {
        QFETCH(QByteArray, hangs);
        // Only the path under test hangs. The others get an empty list at once, so the chain runs
        // up to that step and no further.
        TestHttpServer server([&](const TestHttpServer::Request &r) {
            return r.path == hangs ? TestHttpServer::Reply::hang()
                                   : TestHttpServer::Reply::json("[]");
        });
        gui::ServiceUrl url(server.url());
        // Declared outside the block below so that it also catches lines written while the window
        // and the home are torn down.
        LogCapture log;
        qsizetype linesAtClose = 0;
        {
            TempHome home;
            home.generate({.setups = 20, .motecPairs = 2, .oddEntries = false});
            savedSession(home, QStringLiteral("bob~4~t0ken"));
            auto app = std::make_unique<MyApp>(home.state());
            app->show();
            // The arrival of the request is the sign that the chain now waits at this step;
            // closing earlier would test another moment.
            QTRY_COMPARE_WITH_TIMEOUT(server.requestsTo(hangs).size(), 1, 10000);
            // Marks where the log stands before the close. The scan may already have reported its
            // finds by then, and those lines must not count.
            linesAtClose = log.lines().size();
            app->close();
            home.state().close();
            // A chain that went on in spite of the close would do so in these events, while the
            // window still exists to be looked at.
            QTest::qWait(50);
            // My Setups would be listed here if the end of the chain had still been reached.
            QCOMPARE(app->navigator()->routeNames(), QStringList({QStringLiteral("/login")}));
            // The window goes first; the home with the state it uses follows at the end of the
            // block.
            app.reset();
        }
        // Everything logged from the close on, the teardown included.
        const QStringList since = log.lines().mid(linesAtClose);
        // Matches reports such as "found 20 local setups." with any number. On a failure all lines
        // since the close are printed, which shows how far the chain went.
        QVERIFY2(since.filter(QRegularExpression(QStringLiteral("^found \\d+ "))).isEmpty(),
                 qPrintable(since.join(QLatin1Char('\n'))));
    }

private:
    // Set only between init() and cleanup(), so no test's service address outlasts it.
    std::unique_ptr<gui::ServiceUrl> service_;
};

// Provides a main() that sets up the application object the widgets need and runs the slots. The
// moc output is included after it because a class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestLogin)
#include "test_login.moc"
