// The program against the reference service across runs: a second start finds its lists
// unchanged ("not modified") and shows the same, a change is fetched whole, a start while
// the service is gone shows the lists it last gave, and car pictures are downloaded once.
#include "log_capture.h"
#include "logic/access_handler.h"
#include "logic/data_handler.h"
#include "logic/friends_handler.h"
#include "logic/local_manager.h"
#include "logic/service_protocol.h"
#include "logic/startup.h"
#include "service_fixture.h"
#include "service_process.h"
#include "temp_home.h"
#include "widgets/controls/image_cache.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QStringList kLists = {Protocol::kMySetups, Protocol::kMarketSetups, Protocol::kGetFriends,
                            Protocol::kGetMotec};

// Saves a setup as the logged-in user and shares it.
void publish(TempHome &home, const QString &id, const QString &name, const QString &policy)
{
    AccessHandler &access = home.access();
    const FormFields fields{
        {"id", id},         {"user_id", QString::number(access.userId())},
        {"track", "monza"}, {"car", "bmw_m4_gt3"},
        {"name", name},     {"content", "{\"carName\": \"bmw_m4_gt3\", \"n\": \"" + id + "\"}"}};
    if (!await(access.requestList(Protocol::kSaveSetup, fields)).ok() ||
        !await(access.requestList(Protocol::kSetSharingInfo,
                                  {{"id", id}, {"borrowing_policy", policy}}))
             .ok())
        throw std::runtime_error("cannot publish " + id.toStdString());
}

// What the program shows of the service's lists.
struct Lists {
    QStringList own;
    QStringList market;
    QStringList friends;
    bool operator==(const Lists &) const = default;
};

QStringList namesOf(const SetupList &setups)
{
    QStringList names;
    for (const auto &s : setups)
        names << s->name + "/" + s->username.value_or("") + "/" + s->borrowingPolicy;
    return names;
}

Lists shown(TempHome &home)
{
    Lists lists{.own = namesOf(home.catalogue().cloudSetups().value_or(SetupList())),
                .market = namesOf(home.catalogue().marketSetups()),
                .friends = {}};
    for (const Friend &f : home.friends().friends())
        lists.friends << f.username;
    return lists;
}

// The status each list's first request got, from the request log.
QStringList statuses(const LogCapture &log)
{
    QStringList out;
    for (const QString &path : kLists) {
        const QStringList lines = log.startingWith("[http] POST " + path + " ");
        out << (lines.isEmpty() ? QString("not asked")
                                : lines.first().section(' ', 3, 3).remove(','));
    }
    return out;
}

} // namespace

class TestKeptReplies : public QObject {
    Q_OBJECT

    // A start from the saved session: the loading chain, then the uploads the MoTeC watch
    // asks for.
    Lists start(TempHome &home, const QString &url)
    {
        home.restart();
        useService(home, url);
        if (!await(Startup::restoreSession(home.state())))
            throw std::runtime_error("no session to restore");
        await(Startup::load(home.state(), {}));
        await(home.local()._loadMotecOnlineCache());
        return shown(home);
    }

private slots:
    void listsAreKeptAcrossRuns()
    {
        auto service = std::make_unique<ServiceProcess>();
        TempHome home;
        useService(home, service->url());
        home.generate({.setups = 3, .motecPairs = 0});
        signUp(home, "bob");
        publish(home, "b1", "bob-shared.json", "everyone");
        signUp(home, "alice");
        publish(home, "a1", "alice-own.json", "nobody");
        QVERIFY(
            await(home.access().requestList(Protocol::kFriendRequest, {{"username", "bob"}})).ok());

        const QString url = service->url();
        LogCapture log;
        const Lists first = start(home, url);
        QCOMPARE(first.own, QStringList({"alice-own.json/alice/nobody"}));
        QVERIFY(first.market.contains("bob-shared.json/bob/everyone"));
        QCOMPARE(first.friends, QStringList({"BOB"}));
        QCOMPARE(statuses(log), QStringList({"200", "200", "200", "200"}));

        // Nothing changed: every list is answered "not modified" and shows the same.
        log.clear();
        QCOMPARE(start(home, url), first);
        QCOMPARE(statuses(log), QStringList({"304", "304", "304", "304"}));

        // A change is fetched whole, the rest stays "not modified".
        logIn(home, "bob");
        publish(home, "b2", "bob-second.json", "everyone");
        logIn(home, "alice");
        log.clear();
        const Lists changed = start(home, url);
        QCOMPARE(statuses(log), QStringList({"304", "226", "304", "304"}));
        QCOMPARE(changed.own, first.own);
        QVERIFY(changed.market.contains("bob-second.json/bob/everyone"));

        // The service gone: the start shows what it last gave.
        service.reset();
        log.clear();
        QCOMPARE(start(home, url), changed);
        QVERIFY(!log.startingWith("COULDNT DOWNLOAD").isEmpty());
    }

    void carPicturesAreDownloadedOnce()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        signUp(home, "alice");
        const auto icon =
            await(home.access().requestObject(Protocol::kCarIcons, {{"carname", "bmw_m4_gt3"}}));
        QVERIFY(icon.ok());
        const IconView view = IconView::network(Protocol::carIconUrl(
            home.state().serviceBaseUrl(), icon.value.value("picture").toString()));

        for (const QString expected : {"200", "304"}) {
            home.restart();
            useService(home, service.url());
            LogCapture log;
            ImageCache cache(home.state().gateway());
            QSignalSpy done(&cache, &ImageCache::finished);
            QVERIFY(cache.pixmap(view).isNull()); // its download starts
            QVERIFY(done.wait(10000));
            QVERIFY(!cache.pixmap(view).isNull());
            const QStringList lines = log.startingWith("[http] GET /resources/");
            QCOMPARE(lines.size(), 1);
            QCOMPARE(lines.first().section(' ', 3, 3).remove(','), expected);
        }
    }
};

QTEST_MAIN(TestKeptReplies)
#include "test_kept_replies.moc"
