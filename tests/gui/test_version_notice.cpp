// The notices of the version check over a page: the outdated one ends the program however it
// closes ("Update Now!" only after asking the browser for the update page), the
// update-available one names the date and, once closed, keeps later checks of the run from
// asking the service at all; no notice without a date or once the page has gone.
#include "gui_helpers.h"
#include "log_capture.h"
#include "logic/access_handler.h"
#include "service_fixture.h"
#include "service_process.h"
#include "temp_home.h"
#include "test_http_server.h"
#include "widgets/account/version_notice.h"
#include "widgets/account/version_notice_dialog.h"
#include "widgets/frame/ui_state.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {

// A window whose navigator holds one page, with the browser and the exit recorded in order.
struct Window {
    TempHome home;
    UiState ui{home.state()};
    QWidget window;
    Navigator *nav = new Navigator(&window);
    QPointer<QWidget> page;
    QStringList events; // "open URL", "exit STATUS"

    explicit Window(const QString &serviceUrl)
    {
        useService(home, serviceUrl);
        ui.openUrl = [this](const QUrl &url) {
            events << QStringLiteral("open ") + url.toString();
            return true;
        };
        ui.exit = [this](int status) {
            events << QStringLiteral("exit ") + QString::number(status);
        };
        window.resize(1000, 700);
        nav->resize(1000, 700);
        nav->addRoute(QStringLiteral("/page"), [] { return new QWidget; });
        page = nav->open(QStringLiteral("/page"));
        window.show();
    }

    VersionNoticeDialog *notice() const { return qobject_cast<VersionNoticeDialog *>(nav->top()); }
};

QString updatePage(const ServiceProcess &service)
{
    return service.url() + QStringLiteral("/tuneshelf");
}

} // namespace

class TestVersionNotice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        outdated_ = std::make_unique<ServiceProcess>(
            QStringList{QStringLiteral("--version-info"), QStringLiteral("1=2099-01-01"),
                        QStringLiteral("--version-info"), QStringLiteral("2=2020-01-01")});
        update_ = std::make_unique<ServiceProcess>(
            QStringList{QStringLiteral("--version-info"), QStringLiteral("2=2030-06-15")});
        noDate_ = std::make_unique<ServiceProcess>(
            QStringList{QStringLiteral("--version-info"), QStringLiteral("2=null")});
    }
    void cleanupTestCase()
    {
        outdated_.reset();
        update_.reset();
        noDate_.reset();
    }

    void outdatedEndsTheProgram_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("browser");
        QTest::newRow("Update Now!") << "update" << true;
        QTest::newRow("Exit the Application") << "exit" << false;
        QTest::newRow("tap outside") << "outside" << false;
    }
    void outdatedEndsTheProgram()
    {
        QFETCH(QString, way);
        QFETCH(bool, browser);
        Window w(outdated_->url());
        await(VersionNotice::check(w.ui, w.page));
        VersionNoticeDialog *notice = w.notice();
        QVERIFY(notice);
        QCOMPARE(w.nav->routeNames(),
                 QStringList({QStringLiteral("/page"), VersionNoticeDialog::kOutdatedName}));
        QCOMPARE(notice->title(), QStringLiteral("This version is outdated"));
        QCOMPARE(notice->text(),
                 QStringLiteral(
                     "This Version is not usable anymore. Please update to a newer version."));
        QCOMPARE(notice->updateButton()->text(), QStringLiteral("Update Now!"));
        QCOMPARE(notice->otherButton()->text(), QStringLiteral("Exit the Application"));
        QVERIFY(w.events.isEmpty());
        // A stray Esc does not end the program.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : notice,
                        Qt::Key_Escape);
        QCOMPARE(w.notice(), notice);
        QVERIFY(w.events.isEmpty());

        if (way == QStringLiteral("update"))
            gui::click(notice->updateButton());
        else if (way == QStringLiteral("exit"))
            gui::click(notice->otherButton());
        else
            gui::tapOutsideDialog(w.nav);

        // The browser first, then the end with status 1, exactly once.
        QStringList expected;
        if (browser)
            expected << QStringLiteral("open ") + updatePage(*outdated_);
        expected << QStringLiteral("exit 1");
        QCOMPARE(w.events, expected);
        QVERIFY(!w.home.access().versionNoticeDismissed());
    }

    void updateAvailableIsDismissed_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("I'll update another time") << "button";
        QTest::newRow("tap outside") << "outside";
        QTest::newRow("Esc") << "escape";
    }
    void updateAvailableIsDismissed()
    {
        QFETCH(QString, way);
        Window w(update_->url());
        await(VersionNotice::check(w.ui, w.page));
        VersionNoticeDialog *notice = w.notice();
        QVERIFY(notice);
        QCOMPARE(w.nav->routeNames(),
                 QStringList({QStringLiteral("/page"), VersionNoticeDialog::kUpdateName}));
        QCOMPARE(notice->title(), QStringLiteral("There is an update Available"));
        QCOMPARE(notice->text(), QStringLiteral("This Version is usable until 2030-06-15"));
        QCOMPARE(notice->otherButton()->text(), QStringLiteral("I'll update another time"));

        // "Update Now!" asks the browser and leaves the notice open.
        gui::click(notice->updateButton());
        QCOMPARE(w.events, QStringList({QStringLiteral("open ") + updatePage(*update_)}));
        QCOMPARE(w.notice(), notice);
        QVERIFY(!w.home.access().versionNoticeDismissed());

        if (way == QStringLiteral("outside"))
            gui::tapOutsideDialog(w.nav);
        else if (way == QStringLiteral("escape")) // closes what a tap outside closes
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : notice,
                            Qt::Key_Escape);
        else
            gui::click(notice->otherButton());
        QCOMPARE(w.nav->routeNames(), QStringList({QStringLiteral("/page")}));
        QVERIFY(w.home.access().versionNoticeDismissed());
        QCOMPARE(w.events.size(), 1); // the program goes on

        // A later check of this run asks nothing, even of a service that would call this
        // version outdated.
        TestHttpServer recorder([](const TestHttpServer::Request &) {
            return TestHttpServer::Reply::json(R"([{"2": "2020-01-01"}])");
        });
        useService(w.home, recorder.url());
        LogCapture log;
        await(VersionNotice::check(w.ui, w.page));
        QTest::qWait(50);
        QVERIFY(recorder.requests().isEmpty());
        QVERIFY(log.startingWith(AccessHandler::versionLabel()).isEmpty());
        QCOMPARE(w.nav->routeNames(), QStringList({QStringLiteral("/page")}));
    }

    void noNoticeWithoutDateOrPage()
    {
        {
            // Usable, with no date known: nothing is shown and the next page checks again.
            Window w(noDate_->url());
            LogCapture log;
            await(VersionNotice::check(w.ui, w.page));
            QCOMPARE(log.startingWith(AccessHandler::versionLabel() +
                                      QStringLiteral(" - usable until null"))
                         .size(),
                     1);
            QCOMPARE(w.nav->routeNames(), QStringList({QStringLiteral("/page")}));
            QVERIFY(!w.home.access().versionNoticeDismissed());
        }
        {
            // The page closes while the service answers: no notice over what is left.
            Window w(outdated_->url());
            auto checking = VersionNotice::check(w.ui, w.page);
            w.nav->close();
            delete w.page.data();
            await(std::move(checking));
            QVERIFY(w.nav->routeNames().isEmpty());
            QVERIFY(w.events.isEmpty());
        }
    }

private:
    std::unique_ptr<ServiceProcess> outdated_;
    std::unique_ptr<ServiceProcess> update_;
    std::unique_ptr<ServiceProcess> noDate_;
};

QTEST_MAIN(TestVersionNotice)
#include "test_version_notice.moc"
