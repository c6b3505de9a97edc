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

// The order matters: statuses() reports one status per path in this order, so in the tests below
// the second value belongs to the marketplace and the fourth to the MoTeC uploads.
const QStringList kLists = {
    QString::fromLatin1(Protocol::kMySetups), QString::fromLatin1(Protocol::kMarketSetups),
    QString::fromLatin1(Protocol::kGetFriends), QString::fromLatin1(Protocol::kGetMotec)};

// Saves a setup as the logged-in user and shares it.
void publish(TempHome &home, const QString &id, const QString &name, const QString &policy)
{
    // The owner is whoever is logged in now, so signUp() or logIn() for the right user has to come
    // before this call.
    AccessHandler &access = home.access();
    const FormFields fields{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), QString::number(access.userId())},
        {QStringLiteral("track"), QStringLiteral("monza")},
        {QStringLiteral("car"), QStringLiteral("bmw_m4_gt3")},
        {QStringLiteral("name"), name},
        {QStringLiteral("content"),
         QStringLiteral("{\"carName\": \"bmw_m4_gt3\", \"n\": \"") + id + QStringLiteral("\"}")}};
    // The setup has to exist before its policy can be set, and || sends the second request only if
    // the first went well. A failure throws, because QVERIFY in a helper would only leave the
    // helper and let the test run on with missing data.
    if (!await(access.requestList(Protocol::kSaveSetup, fields)).ok() ||
        !await(access.requestList(
                   Protocol::kSetSharingInfo,
                   {{QStringLiteral("id"), id}, {QStringLiteral("borrowing_policy"), policy}}))
             .ok())
        throw std::runtime_error("cannot publish " + id.toStdString());
}

// What the program shows of the service's lists.
struct Lists {
    QStringList own;
    QStringList market;
    QStringList friends;
    // Compares the three lists element by element, so a changed order counts as a difference too.
    bool operator==(const Lists &) const = default;
};

// Flattens a setup to "name/user/policy", for example "alice-own.json/alice/nobody". A setup
// without a user name gives an empty middle part, "x.json//nobody".
QStringList namesOf(const SetupList &setups)
{
    QStringList names;
    for (const auto &s : setups)
        names << s->name + QStringLiteral("/") + s->username.value_or(QStringLiteral("")) +
                     QStringLiteral("/") + s->borrowingPolicy;
    return names;
}

Lists shown(TempHome &home)
{
    // Reads what the handlers hold at this moment and waits for nothing, so the loading in start()
    // has to be finished first. Absent cloud setups and an empty list of them look the same here.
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
        // The space after the path keeps a longer path with the same beginning from matching.
        const QStringList lines =
            log.startingWith(QStringLiteral("[http] POST ") + path + QStringLiteral(" "));
        // The status is the fourth word of the line: "[http] POST /path 304, ..." split at spaces
        // gives "304," at index 3, and the comma is dropped. A path without a request still fills
        // its place, so the result keeps one entry per path.
        out << (lines.isEmpty() ? QStringLiteral("not asked")
                                : lines.first().section(u' ', 3, 3).remove(u','));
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
        // The service is set again after the restart and before the session is restored, so that
        // the requests that follow go to the given address.
        home.restart();
        useService(home, url);
        // This function returns a value, so QVERIFY, which leaves with a plain return, cannot be
        // used here.
        if (!await(Startup::restoreSession(home.state())))
            throw std::runtime_error("no session to restore");
        await(Startup::load(home.state(), {}));
        await(home.local()._loadMotecOnlineCache());
        return shown(home);
    }

private slots:
    void listsAreKeptAcrossRuns()
    {
        // Held by pointer so that the test can end the service halfway with reset() while the home
        // and its kept replies live on.
        auto service = std::make_unique<ServiceProcess>();
        TempHome home;
        useService(home, service->url());
        home.generate({.setups = 3, .motecPairs = 0});
        signUp(home, QStringLiteral("bob"));
        publish(home, QStringLiteral("b1"), QStringLiteral("bob-shared.json"),
                QStringLiteral("everyone"));
        // Alice signs up last, so hers is the session that start() restores.
        signUp(home, QStringLiteral("alice"));
        publish(home, QStringLiteral("a1"), QStringLiteral("alice-own.json"),
                QStringLiteral("nobody"));
        QVERIFY(
            await(home.access().requestList(Protocol::kFriendRequest,
                                            {{QStringLiteral("username"), QStringLiteral("bob")}}))
                .ok());

        // Copied because the service object is gone by the last start, which must still use the
        // same address.
        const QString url = service->url();
        LogCapture log;
        const Lists first = start(home, url);
        // Alice's own list is known exactly. The marketplace is only searched for bob's setup, so
        // other entries there do not matter.
        QCOMPARE(first.own, QStringList({QStringLiteral("alice-own.json/alice/nobody")}));
        QVERIFY(first.market.contains(QStringLiteral("bob-shared.json/bob/everyone")));
        // Nobody accepts the request in this test, yet bob is listed already, and his name is
        // shown in capitals.
        QCOMPARE(first.friends, QStringList({QStringLiteral("BOB")}));
        QCOMPARE(statuses(log), QStringList({QStringLiteral("200"), QStringLiteral("200"),
                                             QStringLiteral("200"), QStringLiteral("200")}));

        // Nothing changed: every list is answered "not modified" and shows the same.
        log.clear();
        // The whole snapshot is compared, so a 304 has to give back the same entries in the same
        // order as the 200 did.
        QCOMPARE(start(home, url), first);
        QCOMPARE(statuses(log), QStringList({QStringLiteral("304"), QStringLiteral("304"),
                                             QStringLiteral("304"), QStringLiteral("304")}));

        // A change is fetched whole, the rest stays "not modified".
        logIn(home, QStringLiteral("bob"));
        publish(home, QStringLiteral("b2"), QStringLiteral("bob-second.json"),
                QStringLiteral("everyone"));
        // start() restores the session that was saved last, so alice has to be logged in again
        // before it. The log is cleared after that, since statuses() takes the first line per path
        // and would otherwise pick up requests made while switching users.
        logIn(home, QStringLiteral("alice"));
        log.clear();
        const Lists changed = start(home, url);
        // 226 is HTTP's "IM Used": the answer holds changes to the kept copy. Bob's new setup
        // touches the marketplace, the second path, and leaves alice's own list, her friends and
        // the MoTeC uploads as they were.
        QCOMPARE(statuses(log), QStringList({QStringLiteral("304"), QStringLiteral("226"),
                                             QStringLiteral("304"), QStringLiteral("304")}));
        QCOMPARE(changed.own, first.own);
        QVERIFY(changed.market.contains(QStringLiteral("bob-second.json/bob/everyone")));

        // The service gone: the start shows what it last gave.
        service.reset();
        log.clear();
        // The result must equal the third start, not the first, so the list rebuilt from the 226
        // has to have been kept in its turn.
        QCOMPARE(start(home, url), changed);
        // Shows that the start did try the service and failed, and did not skip the requests.
        QVERIFY(!log.startingWith(QStringLiteral("COULDNT DOWNLOAD")).isEmpty());
    }

    void carPicturesAreDownloadedOnce()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        signUp(home, QStringLiteral("alice"));
        const auto icon = await(home.access().requestObject(
            Protocol::kCarIcons, {{QStringLiteral("carname"), QStringLiteral("bmw_m4_gt3")}}));
        QVERIFY(icon.ok());
        // Built once before the restarts, so both rounds below ask for the same picture.
        const IconView view = IconView::network(Protocol::carIconUrl(
            home.state().serviceBaseUrl(), icon.value.value(QStringLiteral("picture")).toString()));

        // The first round has nothing kept and gets the picture with a 200. The second starts with
        // a new cache after a restart, and a 304 shows that the picture was kept on disk and asked
        // for with its validator.
        for (const QString &expected : {QStringLiteral("200"), QStringLiteral("304")}) {
            home.restart();
            useService(home, service.url());
            LogCapture log;
            ImageCache cache(home.state().gateway());
            // Connected before the first pixmap() call, which starts the download, so the signal
            // cannot be missed.
            QSignalSpy done(&cache, &ImageCache::finished);
            // This holds in the second round too: with the service reachable, a kept picture is
            // not drawn until the service has answered.
            QVERIFY(cache.pixmap(view).isNull()); // its download starts
            QVERIFY(done.wait(10000));
            QVERIFY(!cache.pixmap(view).isNull());
            const QStringList lines = log.startingWith(QStringLiteral("[http] GET /resources/"));
            // pixmap() was called twice, yet one request went out: the second call is served from
            // memory.
            QCOMPARE(lines.size(), 1);
            QCOMPARE(lines.first().section(u' ', 3, 3).remove(u','), expected);
        }
    }

    // With the service gone, a start shows the car pictures it showed last time: the kept
    // answers name them, and the kept pictures are drawn without asking for them.
    void carPicturesAreShownOffline()
    {
        auto service = std::make_unique<ServiceProcess>();
        TempHome home;
        useService(home, service->url());
        home.generate({.setups = 4, .motecPairs = 0});
        signUp(home, QStringLiteral("alice"));
        publish(home, QStringLiteral("a1"), QStringLiteral("alice-own.json"),
                QStringLiteral("nobody"));
        const QString url = service->url();

        // Looks the catalogue up anew at each call, so it can be used on both sides of a restart.
        // A setup without a path gets the key "alice-own.json|cloud", which keeps it apart from a
        // local one of the same name.
        const auto pictures = [&home] {
            QMap<QString, IconView> byRecord;
            for (const SetupPtr &s : home.catalogue().allSetups())
                byRecord.insert(s->name + QStringLiteral("|") +
                                    s->path.value_or(QStringLiteral("cloud")),
                                s->carWidget);
            return byRecord;
        };
        start(home, url);
        const QMap<QString, IconView> online = pictures();
        // Keeps the comparison at the end from passing on two empty maps.
        QVERIFY(online.size() > 1);
        // Several setups can share a car and so a picture; the set leaves one entry per address,
        // which is the number of downloads to wait for below.
        QSet<QString> urls;
        for (const IconView &view : online) {
            QCOMPARE(view.kind, IconView::Kind::Network);
            urls.insert(view.source);
        }
        {
            // Drawn once online: the pictures are kept.
            ImageCache cache(home.state().gateway());
            QSignalSpy done(&cache, &ImageCache::finished);
            for (const QString &source : std::as_const(urls))
                cache.pixmap(IconView::network(source));
            QTRY_COMPARE_WITH_TIMEOUT(done.size(), int(urls.size()), 10000);
            // The count of signals tells that the downloads ended; this tells that each gave a
            // picture.
            for (const QString &source : std::as_const(urls))
                QVERIFY(!cache.pixmap(IconView::network(source)).isNull());
        }

        service.reset();
        LogCapture log;
        start(home, url);
        QVERIFY(home.catalogue().offline());
        QCOMPARE(pictures(), online);
        // A new cache has nothing in memory, so what it draws at the first call, with no wait in
        // between, comes from the kept pictures.
        ImageCache cache(home.state().gateway());
        for (const QString &source : std::as_const(urls))
            QVERIFY2(!cache.pixmap(IconView::network(source)).isNull(), qPrintable(source));
        // The log was opened before the start, so this covers the loading as well as the drawing.
        QVERIFY(log.startingWith(QStringLiteral("[http] GET ")).isEmpty());
    }
};

// Pixmaps need a GUI application, which QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(TestKeptReplies)
#include "test_kept_replies.moc"
