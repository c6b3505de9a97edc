// The start driven by the login screen: the progress indicator while the settings load, a
// saved session going straight to My Setups, the form without one, the game-not-found
// dialog and its answers, and a service that cannot be reached.
#include "app/my_app.h"
#include "gui_helpers.h"
#include "log_capture.h"
#include "logic/access_handler.h"
#include "temp_home.h"
#include "widgets/other/account_menu.h"
#include "widgets/other/game_missing_dialog.h"
#include "widgets/other/progress_ring.h"
#include "widgets/other/text_field.h"
#include "widgets/routes/login.h"
#include "widgets/title_general.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Notes whether the login form was ever shown while it lives.
class FormWatch {
public:
    // The watch looks once per millisecond, but only while the event loop runs. It has to be
    // destroyed before nav, which its lambda uses on each tick.
    explicit FormWatch(Navigator *nav)
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this, nav] {
            // The top page is asked for anew each time, as the login page may have been replaced;
            // on another page the cast gives null and the tick does nothing. Once true, seen_
            // stays true.
            if (auto *login = qobject_cast<LoginView *>(nav->topPage()))
                seen_ = seen_ || login->isFormShown();
        });
        timer_.start();
    }
    bool seen() const { return seen_; }

private:
    QTimer timer_;
    bool seen_ = false;
};

// Null when another page is on top, so callers that cannot be sure check the result.
LoginView *loginOn(Navigator *nav)
{
    return qobject_cast<LoginView *>(nav->topPage());
}

// A session token saved by an earlier run; the settings are loading again.
void savedSession(TempHome &home, const QString &token)
{
    // The token has to be written before the restart, which makes the settings load again and so
    // brings it in as a saved one.
    home.settings().updateSetting("token", token);
    home.restart(false);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // By default no service can be reached, so the tests show what the start does from local data
    // alone. The address is set before any MyApp exists.
    void init() { service_ = std::make_unique<gui::ServiceUrl>(gui::deadServiceUrl()); }
    void cleanup() { service_.reset(); }

    void savedSessionGoesStraightToMySetups()
    {
        TempHome home;
        home.generate({.setups = 5, .motecPairs = 0, .oddEntries = false});
        // The part before the first "~" is the user name: "bob~4~t0ken" gives "bob" in the log and
        // "BOB" on the account button.
        savedSession(home, "bob~4~t0ken");
        // Made before the program, so that lines logged during its construction are caught too.
        LogCapture log;
        MyApp app;
        app.show();
        Navigator *nav = app.navigator();
        LoginView *login = loginOn(nav);
        QVERIFY(login);
        // The event loop has not run since show(), so the settings are still loading and the ring
        // stands in place of the form.
        QVERIFY(!home.settings().loaded);
        QVERIFY(!login->isFormShown());
        QVERIFY(login->findChild<ProgressRing *>());
        // Has to start before the waiting below. A form that flashed up briefly could not be found
        // afterwards, because the login page is gone by then.
        FormWatch watch(nav);

        QVERIFY(gui::waitForTop(nav, "/mysetups"));
        // My Setups replaces the login route instead of lying above it, so there is no login
        // screen to go back to.
        QCOMPARE(nav->routeNames(), QStringList({"/mysetups"}));
        QVERIFY(!watch.seen());
        QVERIFY(log.has("relogging in bob"));
        QVERIFY(log.has("found 5 local setups."));
        auto *bar = nav->topPage()->findChild<TitleGeneral *>();
        QCOMPARE(bar->accountButton()->text(), QString("BOB"));
    }

    void emptyTokenShowsForm()
    {
        TempHome home;
        // Nothing was saved in this home, so the settings load with an empty token.
        home.restart(false);
        LogCapture log;
        MyApp app;
        app.show();
        Navigator *nav = app.navigator();
        LoginView *login = loginOn(nav);
        // The form must not be there at once: it appears only after the settings have loaded and
        // the relogin was given up, hence the polling in the next line.
        QVERIFY(!login->isFormShown());
        QTRY_VERIFY(login->isFormShown());
        QVERIFY(log.has("could not relogin"));
        QCOMPARE(nav->routeNames(), QStringList({"/login"}));
        QCOMPARE(login->userField()->label(), QString("Username"));
        QCOMPARE(login->passwordField()->label(), QString("Password"));
        QCOMPARE(login->passwordField()->edit()->echoMode(), QLineEdit::Password);
        QCOMPARE(login->submitButton()->text(), QString("Submit"));
        QCOMPARE(login->createAccountButton()->text(), QString("Create Account"));
        QCOMPARE(login->findChild<QWidget *>("loginCard")->size(), QSize(320, 320));

        login->createAccountButton()->click();
        QCOMPARE(nav->routeNames(), QStringList({"/createAccount"}));
    }

    void enterInPasswordLogsIn()
    {
        TempHome home;
        home.generate({.setups = 2, .motecPairs = 0, .oddEntries = false});
        MyApp app;
        app.show();
        Navigator *nav = app.navigator();
        LoginView *login = loginOn(nav);
        QTRY_VERIFY(login->isFormShown());
        QTest::keyClicks(login->userField()->edit(), "Someone");
        // Return in the user name field must not log in. The short wait gives a wrongly started
        // login time to change the route before it is checked.
        QTest::keyClick(login->userField()->edit(), Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(nav->routeNames(), QStringList({"/login"}));

        // Unreachable service: the login counts as done and the program goes on without a
        // session.
        QTest::keyClicks(login->passwordField()->edit(), "pw");
        QTest::keyClick(login->passwordField()->edit(), Qt::Key_Return);
        QVERIFY(gui::waitForTop(nav, "/mysetups"));
        // Reaching My Setups is no proof of a session: there is still no user name.
        QCOMPARE(AccessHandler::username(), std::nullopt);
    }

    void chainRunsAgainAfterLogout()
    {
        TempHome home;
        home.generate({.setups = 3, .motecPairs = 0, .oddEntries = false});
        savedSession(home, "eve~9~t");
        MyApp app;
        app.show();
        Navigator *nav = app.navigator();
        QVERIFY(gui::waitForTop(nav, "/mysetups"));
        auto *bar = nav->topPage()->findChild<TitleGeneral *>();
        bar->toggleAccountMenu();
        // Captured only from here on, so "found 3 local setups." at the end must come from the
        // second run of the chain and not from the first.
        LogCapture log;
        bar->accountMenu()->logoutEntry()->click();
        LoginView *login = loginOn(nav);
        // No waiting here: the logout brings the login page with its form already shown, since the
        // settings are loaded and no progress indicator is needed.
        QVERIFY(login && login->isFormShown());
        login->userField()->edit()->setText("eve");
        login->passwordField()->edit()->setText("pw");
        login->submitButton()->click();
        QVERIFY(gui::waitForTop(nav, "/mysetups"));
        QVERIFY(log.has("found 3 local setups."));
    }

    void gameMissing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("exitStatus"); // -1: the program goes on
        // The "after" value of this row is not compared: the test's exit only notes the status, so
        // the program runs on where a real one would have ended.
        QTest::newRow("leave app") << "leave" << QStringList({"/login"}) << 1;
        QTest::newRow("go to settings") << "settings" << QStringList({"/settings"}) << -1;
        QTest::newRow("tap beside it") << "outside" << QStringList({"/mysetups"}) << -1;
    }
    void gameMissing()
    {
        QFETCH(QString, answer);
        TempHome home; // no game folder in this home
        savedSession(home, "bob~4~t0ken");
        MyApp app;
        app.show();
        int exitStatus = -1;
        // Replaced before the event loop first runs, so before the dialog can be answered.
        // Otherwise "Leave app" could end the test program itself.
        UiState::current().exit = [&](int status) { exitStatus = status; };
        Navigator *nav = app.navigator();
        LogCapture log;
        QVERIFY(gui::waitForTop(nav, "game-missing"));
        auto *dialog = qobject_cast<GameMissingDialog *>(nav->top());
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("title")->text(),
                 QString("Assetto Corsa Competizione was not found"));
        QCOMPARE(dialog->leaveButton()->text(), QString("Leave app"));
        QCOMPARE(dialog->settingsButton()->text(), QString("Go to settings"));

        // The chain goes on with an empty catalogue while the dialog is open, and ends
        // without taking the user's answer away.
        QTRY_VERIFY(AppState::current().friends.friendsLoaded); // the last step
        // The extra time lets a wrong route change after the last step show itself, such as My
        // Setups taking the dialog's place.
        QTest::qWait(100);
        QCOMPARE(nav->routeNames(), QStringList({"/login", "game-missing"}));

        if (answer == "leave")
            dialog->leaveButton()->click();
        else if (answer == "settings")
            dialog->settingsButton()->click();
        else
            gui::tapOutsideDialog(nav);
        QTest::qWait(50);
        // QTEST compares with the column of the current row; -1 is also the start value, so it
        // stands for exit never having been called.
        QTEST(exitStatus, "exitStatus");
        if (answer != "leave")
            QTEST(nav->routeNames(), "after");
    }

    void gameMissingAnsweredBeforeTheEnd()
    {
        // A slow service keeps the chain going while the user answers.
        gui::TinyHttpServer slow;
        // Each reply takes 700 ms, so the dialog is answered while the chain still waits for the
        // service. In gameMissing() the chain has ended before the answer, and the same tap leads
        // on to My Setups at once.
        slow.delayMs = 700;
        // Takes the place of the dead address from init() for this test. It is declared after the
        // server, so it is gone before the server is.
        gui::ServiceUrl service(slow.url(""));
        TempHome home;
        savedSession(home, "bob~4~t0ken");
        MyApp app;
        app.show();
        Navigator *nav = app.navigator();
        LogCapture log;
        QVERIFY(gui::waitForTop(nav, "game-missing"));
        gui::tapOutsideDialog(nav);
        // Closing the dialog early only uncovers the login screen; the chain itself moves on when
        // it is done.
        QCOMPARE(nav->routeNames(), QStringList({"/login"}));
        // When the loading ends, My Setups takes the login screen's place.
        QVERIFY(gui::waitForTop(nav, "/mysetups"));
        QCOMPARE(nav->routeNames(), QStringList({"/mysetups"}));
    }

private:
    std::unique_ptr<gui::ServiceUrl> service_;
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
