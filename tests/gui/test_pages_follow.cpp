// The pages follow the program's state: a refresh shows on the page on screen, a new Setups
// folder shows its setups at once, a start without the service shows what it could and
// keeps the actions that need the service waiting, and after it comes back another
// driver's setup is not offered for publishing; a tap shows that its request is out, and a
// failure is told on whatever page is on screen by then.
#include "my_setups_fixture.h"

#include "logic/service_protocol.h"
#include "test_http_server.h"
#include "widgets/account/login_view.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/title_general.h"
#include "widgets/setups/market_place_view.h"
#include "widgets/setups/setup_actions.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <algorithm>

using namespace mysetups;
using Reply = TestHttpServer::Reply;

namespace {

// A form post straight to the service, past the program: what another driver does
// meanwhile. The reply's body.
QByteArray servicePost(const QString &baseUrl, const char *path,
                       const QList<std::pair<QString, QString>> &fields)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(baseUrl + QLatin1String(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    QUrlQuery form;
    for (const auto &[key, value] : fields)
        form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QNetworkReply *reply = manager.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(10000))
        qFatal("no reply from the service");
    QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// Another driver signs up and shares a setup with everyone.
void shareAsAnotherDriver(const QString &baseUrl, const QString &user, const Setup &setup)
{
    servicePost(
        baseUrl, Protocol::kCreateAccount,
        {{QStringLiteral("username"), user}, {QStringLiteral("password"), QStringLiteral("pw")}});
    const QByteArray login = servicePost(
        baseUrl, Protocol::kLogin,
        {{QStringLiteral("username"), user}, {QStringLiteral("password"), QStringLiteral("pw")}});
    const QString token = QString::fromUtf8(login)
                              .section(QStringLiteral("\"token\":\""), 1)
                              .section(QLatin1Char('"'), 0, 0);
    servicePost(baseUrl, Protocol::kSaveSetup,
                {{QStringLiteral("id"), setup.id},
                 {QStringLiteral("user_id"), token.section(QLatin1Char('~'), 1, 1)},
                 {QStringLiteral("track"), setup.track},
                 {QStringLiteral("car"), setup.getCarString()},
                 {QStringLiteral("name"), setup.name},
                 {QStringLiteral("content"), setup.content},
                 {QStringLiteral("token"), token}});
    servicePost(baseUrl, Protocol::kSetSharingInfo,
                {{QStringLiteral("id"), setup.id},
                 {QStringLiteral("borrowing_policy"), QStringLiteral("everyone")},
                 {QStringLiteral("token"), token}});
}

Setup record(const QString &name, const QString &car, const QString &track, int fuel)
{
    const QString text = content(car, fuel);
    return Setup(SetupFields{
        .name = name, .content = text, .track = track, .id = Setup::localId(name, text, track)});
}

BadgeRow *badges(Fixture &f, SetupListPage *view, const QString &name)
{
    const SetupPtr s = named(f, name);
    return s ? view->badgesFor(*s) : nullptr;
}

TitleGeneral *barOn(Navigator *nav)
{
    return nav->topPage()->findChild<TitleGeneral *>();
}

void refresh(Navigator *nav)
{
    TitleGeneral *bar = barOn(nav);
    QSignalSpy refreshed(bar, &TitleGeneral::refreshed);
    gui::click(bar->refreshButton());
    if (!refreshed.wait(15000))
        qFatal("the refresh did not end");
}

} // namespace

class TestPagesFollow : public QObject {
    Q_OBJECT
private slots:
    // A friend shares a setup while the Marketplace is open: the refresh shows it, with no
    // other change of the page.
    void aRefreshShowsOnTheMarketplace()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("bob"));
        f.load();
        f.app = std::make_unique<MyApp>(f.home.state(), QStringLiteral("/onlinesetups"));
        f.app->show();
        auto *market = qobject_cast<MarketPlaceView *>(f.nav()->topPage());
        QVERIFY(market);
        QTRY_VERIFY(market->isLoaded());
        QVERIFY(market->shownSetups().isEmpty());
        QVERIFY(market->emptyView()->isVisibleTo(market));

        shareAsAnotherDriver(f.service.url(), QStringLiteral("carol"),
                             record(QStringLiteral("new.json"), QStringLiteral("bmw_m4_gt3"),
                                    QStringLiteral("spa"), 1));
        refresh(f.nav());
        QCOMPARE(market->searchText(), QString());
        QCOMPARE(market->shownSetups().size(), 1);
        QCOMPARE(market->shownSetups()[0]->name, QStringLiteral("new.json"));
        QVERIFY(!market->emptyView()->isVisibleTo(market));
        QCOMPARE(mysetups::describe(market->badgesFor(*market->shownSetups()[0]), 1),
                 QStringLiteral("Shared by\ncarol"));
    }

    // A file added meanwhile shows after the refresh; another Setups folder chosen in the
    // settings shows its setups at once, without leaving the page.
    void myOwnSetupsFollowTheFolder()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("bob"));
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"),
                     QStringLiteral("first.json"));
        f.load();
        MySetupView *view = f.open();
        QCOMPARE(shownNames(view), QStringList({QStringLiteral("first.json")}));

        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                     QStringLiteral("second.json"), content(QStringLiteral("bmw_m4_gt3"), 2));
        refresh(f.nav());
        QCOMPARE(f.view(), view);
        QCOMPARE(shownNames(view).size(), 2);

        f.home.writeFile(QStringLiteral("elsewhere/Setups/audi_r8_lms/monza/moved.json"),
                         content(QStringLiteral("audi_r8_lms")).toUtf8());
        f.home.settings().updateSetting(QStringLiteral("setup_path"),
                                        f.home.path() + QStringLiteral("/elsewhere/Setups"));
        QTRY_COMPARE(shownNames(view), QStringList({QStringLiteral("moved.json")}));
        QCOMPARE(f.view(), view);
    }

    // Alice has dave's marketplace setup installed. She starts while the service cannot be
    // reached: the page shows her files, marked offline, with the tiles that need the
    // service waiting and saying why. The service comes back and she refreshes: dave's setup
    // shows who shares it and offers no publishing, and her friend's friends-only setup is
    // on the marketplace again.
    void offlineThenOnlineKnowsWhoseSetupItIs()
    {
        Fixture f;
        const Setup daves = record(QStringLiteral("dave.json"), QStringLiteral("audi_r8_lms"),
                                   QStringLiteral("monza"), 7);
        signUp(f.home, QStringLiteral("dave"));
        f.publish(daves, QStringLiteral("everyone"));
        signUp(f.home, QStringLiteral("bob"));
        f.publish(record(QStringLiteral("pals.json"), QStringLiteral("bmw_m4_gt3"),
                         QStringLiteral("spa"), 8),
                  QStringLiteral("friends"));
        signUp(f.home, QStringLiteral("alice"));
        QCOMPARE(await(f.home.friends().addFriend(QStringLiteral("bob"))), QString());
        logIn(f.home, QStringLiteral("bob"));
        await(f.home.friends().init());
        await(f.home.friends().changeStatus(f.home.friends().friends().first(), Status::accepted));
        logIn(f.home, QStringLiteral("alice"));
        f.writeSetup(QStringLiteral("audi_r8_lms"), QStringLiteral("monza"),
                     QStringLiteral("dave.json"), daves.content);
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"),
                     QStringLiteral("mine.json"));
        // Alice's saved session, and a start without the service.
        f.home.settings().updateSetting(QStringLiteral("token"), *f.home.access().token());
        f.home.restart(false);
        f.home.state().config().serviceUrl = deadServiceUrl();
        f.app = std::make_unique<MyApp>(f.home.state());
        f.app->show();
        QVERIFY(gui::waitForTop(f.nav(), QStringLiteral("/mysetups")));
        MySetupView *view = f.view();
        QVERIFY(barOn(f.nav())->offlineMark()->isVisible());
        QVERIFY(view->header()->offlineNote()->isVisible());
        QCOMPARE(shownNames(view).size(), 2);
        Switcher *publish = badges(f, view, QStringLiteral("dave.json"))->tile(0);
        QCOMPARE(publish->text(), QStringLiteral("LOCAL"));
        QVERIFY(!publish->isAvailable());
        QCOMPARE(publish->toolTip(), SetupActions::offlineTip());
        gui::click(publish);
        QVERIFY(!publish->isBusy());

        f.home.state().config().serviceUrl = f.service.url();
        refresh(f.nav());
        QTRY_VERIFY(!f.home.catalogue().isLoading() && !f.home.friends().needsReload());
        QVERIFY(!barOn(f.nav())->offlineMark()->isVisible());
        QVERIFY(!view->header()->offlineNote()->isVisible());
        QCOMPARE(describe(badges(f, view, QStringLiteral("dave.json"))),
                 QStringList({QStringLiteral(""), QStringLiteral("Shared by\ndave"),
                              QStringLiteral("INSTALLED install_desktop ") + Theme::kGreen.name() +
                                  QStringLiteral(" selected")}));
        Switcher *own = badges(f, view, QStringLiteral("mine.json"))->tile(0);
        QCOMPARE(own->text(), QStringLiteral("LOCAL"));
        QVERIFY(own->isAvailable());

        gui::click(barOn(f.nav())->marketplaceTab());
        auto *market = qobject_cast<MarketPlaceView *>(f.nav()->topPage());
        QVERIFY(market);
        QTRY_VERIFY(market->isLoaded());
        const SetupList offered = market->shownSetups();
        QVERIFY(std::any_of(offered.cbegin(), offered.cend(), [](const SetupPtr &s) {
            return s->name == QStringLiteral("pals.json");
        }));
    }

    // Alice's last run loaded the catalogue; this one starts without the service. The pages
    // show what the service gave last time, marked offline: dave's setup still says who
    // shares it and offers no publishing, and the marketplace shows his other one.
    void anOfflineStartShowsTheLastCatalogue()
    {
        Fixture f;
        // A service of its own, which goes away at the same address.
        auto service = std::make_unique<ServiceProcess>();
        const QString url = service->url();
        useService(f.home, url);
        const Setup daves = record(QStringLiteral("dave.json"), QStringLiteral("audi_r8_lms"),
                                   QStringLiteral("monza"), 7);
        signUp(f.home, QStringLiteral("dave"));
        f.publish(daves, QStringLiteral("everyone"));
        f.publish(record(QStringLiteral("other.json"), QStringLiteral("bmw_m4_gt3"),
                         QStringLiteral("spa"), 9),
                  QStringLiteral("everyone"));
        signUp(f.home, QStringLiteral("alice"));
        f.writeSetup(QStringLiteral("audi_r8_lms"), QStringLiteral("monza"),
                     QStringLiteral("dave.json"), daves.content);
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"),
                     QStringLiteral("mine.json"));
        f.load();
        QCOMPARE(f.home.catalogue().marketSource(), ListSource::Service);
        f.home.settings().updateSetting(QStringLiteral("token"), *f.home.access().token());
        service.reset();
        f.home.restart(false);
        useService(f.home, url);
        f.app = std::make_unique<MyApp>(f.home.state());
        f.app->show();
        QVERIFY(gui::waitForTop(f.nav(), QStringLiteral("/mysetups")));
        MySetupView *view = f.view();
        QCOMPARE(f.home.catalogue().marketSource(), ListSource::OfflineCopy);
        QVERIFY(barOn(f.nav())->offlineMark()->isVisible());
        QVERIFY(view->header()->offlineNote()->isVisible());
        QCOMPARE(describe(badges(f, view, QStringLiteral("dave.json")), 0), QString());
        QCOMPARE(describe(badges(f, view, QStringLiteral("dave.json")), 1),
                 QStringLiteral("Shared by\ndave"));
        Switcher *own = badges(f, view, QStringLiteral("mine.json"))->tile(0);
        QCOMPARE(own->text(), QStringLiteral("LOCAL"));
        QVERIFY(!own->isAvailable());
        QCOMPARE(own->toolTip(), SetupActions::offlineTip());

        gui::click(barOn(f.nav())->marketplaceTab());
        auto *market = qobject_cast<MarketPlaceView *>(f.nav()->topPage());
        QVERIFY(market);
        QTRY_VERIFY(market->isLoaded());
        // The setups installed already are left out, as online.
        QCOMPARE(market->shownSetups().size(), 1);
        QCOMPARE(market->shownSetups()[0]->name, QStringLiteral("other.json"));
        QCOMPARE(describe(market->badgesFor(*market->shownSetups()[0]), 1),
                 QStringLiteral("Shared by\ndave"));
    }

    // The tapped tile turns busy at once and takes no second tap; the user goes on to the
    // Marketplace, and the failure that comes later is told there.
    void aTapIsBusyUntilItsAnswerAndAFailureReachesThePageOnScreen()
    {
        TestHttpServer server([](const TestHttpServer::Request &r) {
            if (r.path == Protocol::kSaveSetup)
                return Reply{.status = 500, .body = "{}", .delayMs = 1500};
            if (r.path == Protocol::kCarIcons)
                return Reply::json(R"({"picture": "bmw"})");
            return Reply::json("[]");
        });
        Fixture f;
        useService(f.home, server.url());
        f.home.access().setSession(QStringLiteral("alice"), QStringLiteral("alice~1~x"));
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"),
                     QStringLiteral("mine.json"));
        f.load();
        MySetupView *view = f.open();
        Switcher *publish = badges(f, view, QStringLiteral("mine.json"))->tile(0);
        QCOMPARE(publish->text(), QStringLiteral("LOCAL"));

        gui::click(publish);
        QVERIFY(publish->isBusy());
        gui::click(publish);
        gui::click(barOn(f.nav())->marketplaceTab());
        QCOMPARE(f.nav()->routeNames().last(), QStringLiteral("/onlinesetups"));
        QTRY_COMPARE_WITH_TIMEOUT(snackText(f.nav()), QStringLiteral("Could not publish mine"),
                                  10000);
        QCOMPARE(f.nav()->routeNames().last(), QStringLiteral("/onlinesetups"));
        QCOMPARE(server.requestsTo(Protocol::kSaveSetup).size(), 1);
        QVERIFY(!badges(f, view, QStringLiteral("mine.json"))->tile(0)->isBusy());
    }
};

QTEST_MAIN(TestPagesFollow)
#include "test_pages_follow.moc"
