// The share window against the service with the demo users: alice's setup for which bob and
// carol sent a MoTeC log each. What it reads (policy, logs in reply order, uploader in
// capitals, time as sent), a pick of the menu sent at once and the menu then showing what
// the service reports, the download button asking the browser for the log's address, and
// the closing by a tap outside.
#include "gui_helpers.h"
#include "logic/access_handler.h"
#include "logic/data_handler.h"
#include "logic/lap_summary_json.h"
#include "service_fixture.h"
#include "service_process.h"
#include "temp_home.h"
#include "widgets/frame/modal_layer.h"
#include "widgets/frame/ui_state.h"
#include "widgets/share/setup_share_window.h"
#include "widgets/share/shared_log_list.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

namespace {

// What the service itself answers about a setup, read past the program's own client.
QJsonObject serviceSharingInfo(const QString &baseUrl, const QString &id, const QString &token)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(baseUrl + QStringLiteral("/tuneshelf/getSharinginfo.php")));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("id"), id);
    form.addQueryItem(QStringLiteral("token"), token);
    // The form is sent percent-encoded. The manager is local, and the reply is waited for and read
    // before the function returns and takes the manager with it.
    QNetworkReply *reply = manager.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // qFatal and not QVERIFY: QVERIFY leaves the function by a plain return, which does not fit
    // one that has to give back an object.
    if (!finished.wait(10000))
        qFatal("no reply from the service");
    // The HTTP status is not looked at. A body that is not a JSON object gives an empty one, whose
    // fields then read as an empty string or an empty array.
    QJsonObject object = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return object;
}

// alice logged in, her published setups loaded; the browser recorded.
struct Window {
    // The order of the members matters: ui is built from home's state, and destruction runs in
    // reverse, so window, with its child nav, goes before ui and home.
    TempHome home;
    UiState ui{home.state()};
    QWidget window;
    Navigator *nav = new Navigator(&window);
    QList<QUrl> opened;
    SetupPtr setup; // the one with the logs
    QString token;

    // Blocks until alice is logged in and her setups are there, then leaves "/page" as the one
    // route, so that a test finds the share window directly above it.
    explicit Window(const QString &serviceUrl)
    {
        useService(home, serviceUrl);
        // Addresses are collected here and no browser starts. The lambda holds this, so the Window
        // has to stay where it was built.
        ui.openUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        // A login reported as done is not enough: the token is checked as well, because it is
        // dereferenced just below and every direct question to the service needs it.
        if (!await(home.access().tryLogin(QStringLiteral("alice"), QStringLiteral("demo"))) ||
            !home.access().token())
            qFatal("cannot log in as alice");
        token = *home.access().token();
        await(home.catalogue()._loadMySetups());
        // Which setup has logs is asked of the service, one request per setup. The loop does not
        // stop at a match, so with several the last one would be kept; without any published
        // setups it runs over an empty list.
        for (const SetupPtr &s : home.catalogue().cloudSetups().value_or(SetupList())) {
            if (!serviceSharingInfo(serviceUrl, s->id, token)[QStringLiteral("motec_files")]
                     .toArray()
                     .isEmpty())
                setup = s;
        }
        // The tests dereference setup without a check of their own, so the constructor must not
        // end with a null one.
        if (!setup)
            qFatal("the demo has no setup with shared logs");
        // No layout holds nav, so it is given the window's size by hand. 1100 x 800 leaves room
        // around the 800 x 600 box of the share window for a tap outside it.
        window.resize(1100, 800);
        nav->resize(1100, 800);
        nav->addRoute(QStringLiteral("/page"), [] { return new QWidget; });
        nav->open(QStringLiteral("/page"));
        window.show();
    }

    // Goes through the list's model and not its painting: one string per row, top to bottom, for
    // the given role. Rows without that role give an empty string, so the number of entries still
    // equals the number of rows.
    QStringList entryTexts(SetupShareWindow *share, int role) const
    {
        QStringList out;
        auto *model = share->logList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data(role).toString();
        return out;
    }
};

} // namespace

class TestShareWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test calls init() before each test function and each data row, so a policy changed by
        // one run is not seen by the next.
        service_ = std::make_unique<ServiceProcess>(QStringList{QStringLiteral("--seed-demo")});
    }
    void cleanup() { service_.reset(); }

    void readsPolicyAndLogs()
    {
        Window w(service_->url());
        // Read before the window opens; the expected texts further down are built from this
        // answer.
        const QJsonObject sent = serviceSharingInfo(service_->url(), w.setup->id, w.token);
        const QJsonArray files = sent[QStringLiteral("motec_files")].toArray();
        QCOMPARE(files.size(), 2);

        auto *share = SetupShareWindow::open(w.ui, *w.nav, w.setup, {});
        // The event loop does not run between here and read.wait(), so a reply cannot be handled
        // yet and the checks in between see the window as it first stands. A wait put in between
        // would break them.
        QSignalSpy read(share, &SetupShareWindow::readEnded);
        QCOMPARE(w.nav->routeNames(),
                 QStringList({QStringLiteral("/page"), QStringLiteral("share")}));
        QCOMPARE(qobject_cast<ModalLayer *>(w.nav->entryOf(share))->box()->size(), QSize(800, 600));
        // Makes sure the name really has the ending, so that the next check shows the title
        // keeping it.
        QVERIFY(w.setup->name.endsWith(QStringLiteral(".json")));
        QCOMPARE(share->title(), w.setup->name + QStringLiteral(" - Sharing options"));
        QCOMPARE(
            share->notice()->text(),
            QStringLiteral("Once someone has installed your setup, it will not be uninstalled "
                           "until they do so.\nDisabling sharing will have no effect on their copy "
                           "of the setup."));
        // Before the reply: no selection, no logs.
        QCOMPARE(share->policyMenu()->currentIndex(), -1);
        QCOMPARE(share->logsTitle()->text(), QStringLiteral("Shared Motec-logs (0)"));
        QCOMPARE(share->logList()->model()->rowCount(), 0);

        QVERIFY(read.wait(10000));
        QCOMPARE(QStringList({share->policyMenu()->itemText(0), share->policyMenu()->itemText(1),
                              share->policyMenu()->itemText(2)}),
                 QStringList({QStringLiteral("Nobody"), QStringLiteral("Friends"),
                              QStringLiteral("Everyone")}));
        // The service's word and the menu's label differ only in the capital here, so both sides
        // are pinned: "everyone" was sent, "Everyone" is shown.
        QCOMPARE(sent[QStringLiteral("borrowing_policy")].toString(), QStringLiteral("everyone"));
        QCOMPARE(share->policyMenu()->currentText(), QStringLiteral("Everyone"));
        QCOMPARE(share->logsTitle()->text(), QStringLiteral("Shared Motec-logs (2)"));
        // In the reply's order (bob's first); the uploader in capitals, the time as sent.
        QStringList titles, names, figures;
        for (const auto &element : files) {
            const QJsonObject file = element.toObject();
            titles << QStringLiteral("Uploaded by: ") +
                          file[QStringLiteral("username")].toString().toUpper() +
                          QStringLiteral("; Uploaded ") +
                          file[QStringLiteral("timestamp")].toString();
            names << file[QStringLiteral("filename")].toString();
            QString problem;
            // The reader takes JSON text, so the laps object is written out again in compact form.
            // On failure the result tests false and problem holds the message to print.
            const auto laps =
                LapSummaryJson::read(QJsonDocument(file[QStringLiteral("laps")].toObject())
                                         .toJson(QJsonDocument::Compact),
                                     &problem);
            QVERIFY2(laps, qPrintable(problem));
            figures << laps->figuresText();
        }
        // Guards the comparison at the end: if figuresText() gave empty strings, the list could
        // match them while showing nothing.
        QVERIFY(figures[0].contains(QStringLiteral(" laps \u00B7 best ")));
        // The comparisons below only show that the window follows the reply. This line and the
        // next pin the reply itself: bob comes first, and his title has the expected wording.
        QCOMPARE(files[0].toObject()[QStringLiteral("username")].toString(), QStringLiteral("bob"));
        QVERIFY(titles[0].startsWith(QStringLiteral("Uploaded by: BOB; Uploaded 20")));
        QCOMPARE(w.entryTexts(share, Qt::DisplayRole), titles);
        QCOMPARE(w.entryTexts(share, SharedLogModel::SubtitleRole), names);
        // The lap figures the uploaders' programs sent, beside each title.
        QCOMPARE(w.entryTexts(share, SharedLogModel::FiguresRole), figures);
    }

    void downloadOpensTheLogsAddress()
    {
        Window w(service_->url());
        auto *share = SetupShareWindow::open(w.ui, *w.nav, w.setup, {});
        QTRY_COMPARE(share->logList()->model()->rowCount(), 2);
        SharedLogList *list = share->logList();
        // The second row is used, so a button that took the first log whatever its row would be
        // noticed by the address.
        const QString second =
            list->model()->index(1, 0).data(SharedLogModel::SubtitleRole).toString();

        // A tap on the row beside the button downloads nothing.
        gui::click(list->viewport(),
                   list->visualRect(list->model()->index(1, 0)).center() - QPoint(200, 0));
        QVERIFY(w.opened.isEmpty());
        // The button is no widget of its own but a rectangle inside the list, in the coordinates
        // of the viewport. The next check makes sure that the click really lands on a visible
        // part.
        const QRect button = list->downloadButtonRect(1);
        QVERIFY(list->viewport()->rect().contains(button));
        gui::click(list->viewport(), button.center());
        QCOMPARE(w.opened.size(), 1);
        // The address is the service's own, then the folder of the logs, then the file name the
        // row shows as its subtitle.
        QCOMPARE(w.opened[0].toString(),
                 service_->url() + QStringLiteral("/tuneshelf/motec_data/") + second);
        // The window stays open.
        QCOMPARE(w.nav->top(), share);
    }

    // Each row pairs the menu's label with the word the service stores. Both differ from the
    // demo's "everyone", so each pick is a real change.
    void pickIsSentAtOnce_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("policy");
        QTest::newRow("Friends") << "Friends"
                                 << "friends";
        QTest::newRow("Nobody") << "Nobody"
                                << "nobody";
    }
    void pickIsSentAtOnce()
    {
        QFETCH(QString, label);
        QFETCH(QString, policy);
        Window w(service_->url());
        auto *share = SetupShareWindow::open(w.ui, *w.nav, w.setup, {});
        // The spy counts the ends of reading through the whole test: one after opening, a second
        // after the first pick, a third after the pick without a session.
        QSignalSpy read(share, &SetupShareWindow::readEnded);
        QVERIFY(read.wait(10000));
        QCOMPARE(share->borrowingPolicy(), std::optional<QString>(QStringLiteral("everyone")));

        gui::pick(share->policyMenu(), label);
        // The window reads the setup's state again after sending, so this second signal means that
        // the menu shows a reported policy and not merely the picked entry.
        QVERIFY(read.wait(10000));
        // Asked past the window, so a pick that only changed the menu and never reached the
        // service fails here.
        QCOMPARE(serviceSharingInfo(service_->url(), w.setup->id,
                                    w.token)[QStringLiteral("borrowing_policy")]
                     .toString(),
                 policy);
        QCOMPARE(share->borrowingPolicy(), std::optional<QString>(policy));
        QCOMPARE(share->policyMenu()->currentText(), label);
        QCOMPARE(share->logsTitle()->text(), QStringLiteral("Shared Motec-logs (2)"));

        // Without a session the pick is not sent: the menu goes back to what the service
        // reported before.
        w.home.access().logout();
        gui::pick(share->policyMenu(), QStringLiteral("Everyone"));
        // Without a session the signal may already come during the pick. Then the count is 3 and a
        // wait would look for a fourth signal in vain; otherwise the third is still to come.
        QVERIFY(read.size() == 3 || read.wait(10000));
        QCOMPARE(share->policyMenu()->currentText(), label);
        QCOMPARE(share->logsTitle()->text(), QStringLiteral("Shared Motec-logs (2)"));
        // The logout ended that session on the service too: read the policy with a new one.
        QVERIFY(await(w.home.access().tryLogin(QStringLiteral("alice"), QStringLiteral("demo"))) &&
                w.home.access().token());
        // w.token belongs to the session that was logged out, so the new token is taken from the
        // access handler.
        QCOMPARE(serviceSharingInfo(service_->url(), w.setup->id,
                                    *w.home.access().token())[QStringLiteral("borrowing_policy")]
                     .toString(),
                 policy);
    }

    void tapOutsideClosesAndRunsOnClosed()
    {
        Window w(service_->url());
        int closed = 0;
        // The window deletes itself after closing; a QPointer turns null then, where a plain
        // pointer would dangle.
        QPointer<SetupShareWindow> share =
            SetupShareWindow::open(w.ui, *w.nav, w.setup, [&closed] { ++closed; });
        // Waits for the logs first, so that the closing is not mixed with a reply still on its
        // way.
        QTRY_COMPARE(share->logList()->model()->rowCount(), 2);
        // A tap inside the window keeps it open.
        gui::click(share->logsTitle());
        QCOMPARE(closed, 0);
        gui::tapOutsideDialog(w.nav);
        // Checked without waiting: the callback has run once, and the route is gone, by the time
        // the tap returns. The widget's deletion may come later, which is why the last check
        // polls.
        QCOMPARE(closed, 1);
        QCOMPARE(w.nav->routeNames(), QStringList({QStringLiteral("/page")}));
        QTRY_VERIFY(!share);
    }

private:
    std::unique_ptr<ServiceProcess> service_;
};

QTEST_MAIN(TestShareWindow)
#include "test_share_window.moc"
