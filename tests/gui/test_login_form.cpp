// The login and create-account forms answer: the service's refusal under the form, the
// button busy while a request is out, the keyboard in the first field, Enter in any field,
// and the login form that follows a new account with its name filled in. Against the real
// service, and a test server where a reply must be slow.
#include "app/my_app.h"
#include "gui_helpers.h"
#include "logic/access_handler.h"
#include "logic/service_protocol.h"
#include "service_process.h"
#include "temp_home.h"
#include "test_http_server.h"
#include "widgets/account/create_account_view.h"
#include "widgets/account/login_view.h"
#include "widgets/controls/form_message.h"
#include "widgets/controls/text_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

LoginView *loginOn(Navigator *nav)
{
    return qobject_cast<LoginView *>(nav->topPage());
}

// Types `text` where the keyboard is, as a person would.
void typeHere(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

const QByteArray kRefusal = R"({"message": "Wrong user name or password."})";

} // namespace

class TestLoginForm : public QObject {
    Q_OBJECT
private slots:
    // A refused login shows the service's own words; Enter in the user name field sends it.
    void refusedLoginShowsTheServiceText()
    {
        ServiceProcess service;
        gui::ServiceUrl url(service.url());
        TempHome home;
        MyApp app(home.state());
        app.show();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        Navigator *nav = app.navigator();
        QTRY_VERIFY(loginOn(nav)->isFormShown());
        LoginView *login = loginOn(nav);
        QVERIFY(!login->message()->isVisible() || login->message()->text().isEmpty());

        // The keyboard starts in the user name; Enter there logs in as "Submit" does.
        QTRY_COMPARE(QApplication::focusWidget(), login->userField()->edit());
        typeHere(QStringLiteral("nobody"));
        login->passwordField()->edit()->setText(QStringLiteral("pw"));
        QSignalSpy answered(login, &LoginView::loginAnswered);
        QTest::keyClick(login->userField()->edit(), Qt::Key_Return);
        QVERIFY(login->isBusy());
        QVERIFY(!login->submitButton()->isEnabled());
        QCOMPARE(login->submitButton()->text(), LoginView::busyText());
        QVERIFY(answered.wait(10000));
        QCOMPARE(answered.first().first().toBool(), false);

        QCOMPARE(login->message()->text(), QStringLiteral("Wrong user name or password."));
        QVERIFY(login->message()->isError());
        QVERIFY(login->message()->isVisible());
        QVERIFY(login->submitButton()->isEnabled());
        QCOMPARE(login->submitButton()->text(), QStringLiteral("Submit"));
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/login")}));
        QCOMPARE(login->userField()->text(), QStringLiteral("nobody"));
        if (const QByteArray dir = qgetenv("TUNESHELF_GRAB_DIR"); !dir.isEmpty())
            app.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/login-failed.png"));

        // The next try clears the line while it is out.
        login->passwordField()->edit()->setText(QStringLiteral("still wrong"));
        QTest::keyClick(login->passwordField()->edit(), Qt::Key_Return);
        QVERIFY(login->message()->text().isEmpty());
        QVERIFY(answered.wait(10000));
        QCOMPARE(login->message()->text(), QStringLiteral("Wrong user name or password."));
    }

    // While a login is out the button says so, and neither it nor Enter sends another.
    void oneLoginAtATime()
    {
        TestHttpServer server([](const TestHttpServer::Request &r) {
            return r.path == Protocol::kLogin ? TestHttpServer::Reply::slow(400, kRefusal)
                                              : TestHttpServer::Reply::json("[]");
        });
        gui::ServiceUrl url(server.url());
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/login"));
        app.show();
        LoginView *login = loginOn(app.navigator());
        QTRY_VERIFY(login->isFormShown());
        login->userField()->edit()->setText(QStringLiteral("bob"));
        login->passwordField()->edit()->setText(QStringLiteral("pw"));
        QSignalSpy answered(login, &LoginView::loginAnswered);
        login->submitButton()->click();
        QVERIFY(!login->submitButton()->isEnabled());
        QCOMPARE(login->submitButton()->text(), LoginView::busyText());
        QTest::keyClick(login->passwordField()->edit(), Qt::Key_Return);
        QTest::keyClick(login->userField()->edit(), Qt::Key_Return);
        QVERIFY(answered.wait(5000));
        QTest::qWait(100);
        QCOMPARE(server.requestsTo(Protocol::kLogin).size(), 1);
        QCOMPARE(answered.count(), 1);
        QVERIFY(!login->isBusy());
        QVERIFY(login->submitButton()->isEnabled());
        QCOMPARE(login->message()->text(), QStringLiteral("Wrong user name or password."));
    }

    // Making an account by keyboard alone: the first letters land in the user name, two
    // different passwords say so without a request, a taken name shows the service's text,
    // and a new account leads to the login form with its name filled in.
    void createAccountAnswers()
    {
        ServiceProcess service;
        gui::ServiceUrl url(service.url());
        TempHome home;
        home.generate({.setups = 2, .motecPairs = 0, .oddEntries = false});
        MyApp app(home.state());
        app.show();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        Navigator *nav = app.navigator();
        QTRY_VERIFY(loginOn(nav)->isFormShown());
        loginOn(nav)->createAccountButton()->click();
        auto *create = qobject_cast<CreateAccountView *>(nav->topPage());
        QVERIFY(create && create->isFormShown());

        QTRY_COMPARE(QApplication::focusWidget(), create->userField()->edit());
        typeHere(QStringLiteral("Newcomer"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeHere(QStringLiteral("pw one"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeHere(QStringLiteral("pw two"));
        QCOMPARE(create->userField()->text(), QStringLiteral("Newcomer"));
        QCOMPARE(create->repeatField()->text(), QStringLiteral("pw two"));
        QSignalSpy answered(create, &CreateAccountView::answered);
        QTest::keyClick(create->repeatField()->edit(), Qt::Key_Return);
        QCOMPARE(create->message()->text(), CreateAccountView::passwordsDifferText());
        QVERIFY(create->message()->isError());
        QVERIFY(!create->isBusy());
        QTest::qWait(100);
        QCOMPARE(answered.count(), 0);

        create->repeatField()->edit()->setText(QStringLiteral("pw one"));
        QTest::keyClick(create->userField()->edit(), Qt::Key_Return);
        QVERIFY(create->isBusy());
        QCOMPARE(create->submitButton()->text(), CreateAccountView::busyText());
        QVERIFY(create->message()->text().isEmpty());
        QVERIFY(gui::waitForTop(nav, QStringLiteral("/login")));
        QCOMPARE(answered.count(), 1);

        // The login form with the new name in it and a line that the account exists; the
        // keyboard waits in the password.
        LoginView *login = loginOn(nav);
        QVERIFY(login && login->isFormShown());
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/login")}));
        QCOMPARE(login->userField()->text(), QStringLiteral("newcomer"));
        QCOMPARE(
            login->message()->text(),
            QStringLiteral("The account \u201Cnewcomer\u201D is ready. Log in with its password."));
        QVERIFY(!login->message()->isError());
        QTRY_COMPARE(QApplication::focusWidget(), login->passwordField()->edit());
        if (const QByteArray dir = qgetenv("TUNESHELF_GRAB_DIR"); !dir.isEmpty())
            app.grab().save(QString::fromLocal8Bit(dir) +
                            QStringLiteral("/login-account-created.png"));

        // The same name again: the service's words, and the form as it was.
        login->createAccountButton()->click();
        create = qobject_cast<CreateAccountView *>(nav->topPage());
        QSignalSpy refused(create, &CreateAccountView::answered);
        create->userField()->edit()->setText(QStringLiteral("NEWCOMER"));
        create->passwordField()->edit()->setText(QStringLiteral("x"));
        create->repeatField()->edit()->setText(QStringLiteral("x"));
        create->submitButton()->click();
        QVERIFY(refused.wait(10000));
        QCOMPARE(refused.first().first().toBool(), false);
        QCOMPARE(create->message()->text(), QStringLiteral("This user name is already taken."));
        QVERIFY(create->message()->isError());
        QVERIFY(create->submitButton()->isEnabled());
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/createAccount")}));
        QCOMPARE(create->userField()->text(), QStringLiteral("NEWCOMER"));

        // The account made above logs in with its password.
        nav->replace(QStringLiteral("/login"));
        login = loginOn(nav);
        login->userField()->edit()->setText(QStringLiteral("newcomer"));
        login->passwordField()->edit()->setText(QStringLiteral("pw one"));
        login->submitButton()->click();
        QVERIFY(gui::waitForTop(nav, QStringLiteral("/mysetups")));
        QCOMPARE(home.access().username(), std::optional<QString>(QStringLiteral("newcomer")));
    }

    // Without a usable reply no account exists: the form stays and says so, whatever kept
    // the reply away.
    void createAccountWithoutAReply_data()
    {
        QTest::addColumn<bool>("deadService");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("nothing listens") << true << QByteArray();
        QTest::newRow("a server error") << false << QByteArray("500");
        QTest::newRow("not JSON") << false << QByteArray("page");
    }
    void createAccountWithoutAReply()
    {
        QFETCH(bool, deadService);
        QFETCH(QByteArray, reply);
        TestHttpServer server([&](const TestHttpServer::Request &) {
            return reply == "500"
                       ? TestHttpServer::Reply::json("{}", 500)
                       : TestHttpServer::Reply::raw("<html>Bad gateway</html>", "text/html");
        });
        gui::ServiceUrl url(deadService ? deadServiceUrl() : server.url());
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/createAccount"));
        app.show();
        auto *create = qobject_cast<CreateAccountView *>(app.navigator()->topPage());
        QVERIFY(create->isFormShown());
        create->userField()->edit()->setText(QStringLiteral("someone"));
        create->passwordField()->edit()->setText(QStringLiteral("pw"));
        create->repeatField()->edit()->setText(QStringLiteral("pw"));
        QSignalSpy answered(create, &CreateAccountView::answered);
        create->submitButton()->click();
        QVERIFY(answered.wait(10000));
        QCOMPARE(answered.first().first().toBool(), false);
        QCOMPARE(create->message()->text(), CreateAccountView::unreachableText());
        QVERIFY(create->message()->isError());
        QCOMPARE(app.navigator()->routeNames(), QStringList({QStringLiteral("/createAccount")}));
        QVERIFY(create->submitButton()->isEnabled());
    }
};

QTEST_MAIN(TestLoginForm)
#include "test_login_form.moc"
