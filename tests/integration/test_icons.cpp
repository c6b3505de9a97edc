// Car icons from the service, the shipped track images and the filter entries.
#include "log_capture.h"
#include "logic/catalogue_icons.h"
#include "logic/service_protocol.h"
#include "service_fixture.h"
#include "temp_home.h"
#include "test_http_server.h"

#include <QFile>
#include <QTest>

using Reply = TestHttpServer::Reply;

namespace {

// The car is given through "carName" in the content, as in a real setup file. It goes into the
// JSON unescaped, so it must hold no quotes or backslashes. The id is the car as well, so two
// setups of one car share an id.
SetupPtr setupOf(const QString &car, const QString &track = QStringLiteral("monza"))
{
    return std::make_shared<Setup>(
        SetupFields{.name = car + QStringLiteral(".json"),
                    .content = QStringLiteral("{\"carName\": \"") + car + QStringLiteral("\"}"),
                    .track = track,
                    .id = car});
}

// A service that names each car's picture "pic_<car>" and counts the questions.
TestHttpServer::Responder pictures(const QByteArray &override = {})
{
    // The override is captured by value because the responder is called after this function has
    // returned. If it is not empty it answers every request; otherwise the car is read from the
    // first form field, so the client must send "carname" first.
    return [override](const TestHttpServer::Request &r) {
        if (!override.isEmpty())
            return Reply::json(override);
        const QString car = r.form().value(0).second;
        return Reply::json(
            (QStringLiteral("{\"picture\": \"pic_") + car + QStringLiteral("\"}")).toUtf8());
    };
}

// Keeps the order of the entries, which the filter test relies on.
QStringList values(const QList<FilterEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.value;
    return out;
}

} // namespace

// The tests share one pattern: getCaricons() and assosiacteTrackIcons() write the icons into the
// setups or logs they are given, and CatalogueIcons remembers the cars and tracks it met.
// populateEntries() then builds the filter entries from what was remembered, so it has to come
// after them.
class TestIcons : public QObject {
    Q_OBJECT
private slots:
    // Three loads in one home show what is remembered between them. The first has three setups of
    // two cars and costs two requests, the second adds one new car and one request, and the third
    // has a known car and costs none.
    void oneRequestPerNewCarOneAfterTheOther()
    {
        TestHttpServer server(pictures());
        TempHome home;
        useService(home, server.url());
        home.access().setSession(home.access().username(), QStringLiteral("me~1~x"));
        const SetupList first{setupOf(QStringLiteral("bmw_m4_gt3")),
                              setupOf(QStringLiteral("audi_r8_lms")),
                              setupOf(QStringLiteral("bmw_m4_gt3"))};
        await(home.icons().getCaricons(first));
        QCOMPARE(server.requests().size(), 2);
        // The first request is for the car that comes first in the list, with the session's token
        // after it.
        QCOMPARE(server.requests()[0].form(),
                 (QList<std::pair<QString, QString>>{
                     {QStringLiteral("carname"), QStringLiteral("bmw_m4_gt3")},
                     {QStringLiteral("token"), QStringLiteral("me~1~x")}}));
        // The service only names the picture: "pic_bmw_m4_gt3" becomes a file under the icons path
        // of the same service, with ".png" added. Both setups of the car get this view, though it
        // was asked for once.
        const IconView bmw = IconView::network(
            server.url() + QStringLiteral("/resources/tuneshelf/icons/pic_bmw_m4_gt3.png"));
        QCOMPARE(first[0]->carWidget, bmw);
        QCOMPARE(first[2]->carWidget, bmw);

        // Later loads, of setups and of logs alike, ask only for cars not met before.
        const SetupList second{setupOf(QStringLiteral("bmw_m4_gt3")),
                               setupOf(QStringLiteral("porsche_935"))};
        await(home.icons().getCaricons(second));
        // The audi was met in a list of setups, so this log gets its icon without a request:
        // setups and logs share what is known about cars.
        auto log = std::make_shared<Motec_log>();
        log->car = QStringLiteral("audi_r8_lms");
        await(home.icons().getCaricons(MotecLogList{log}));
        // Two from the first load and one for the porsche.
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(second[0]->carWidget, bmw);
        QCOMPARE(log->carWidget.source,
                 server.url() + QStringLiteral("/resources/tuneshelf/icons/pic_audi_r8_lms.png"));
    }

    // Replies that name no usable picture: no key at all, a value that is not a text, and a body
    // that cannot be parsed.
    void aCarWithoutAnAnswerIsAskedForAgainLater_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("picture not a text") << QByteArray(R"({"picture": 3})");
        QTest::newRow("not JSON") << QByteArray("<html>");
    }
    // A failed answer must not be remembered as the car's icon, or the placeholder would stay for
    // as long as the program runs. Within one load it does count as asked, so the second setup of
    // the same car sends no further request.
    void aCarWithoutAnAnswerIsAskedForAgainLater()
    {
        QFETCH(QByteArray, reply);
        TestHttpServer server(pictures(reply));
        TempHome home;
        useService(home, server.url());
        home.access().setSession(home.access().username(), QStringLiteral("me~1~x"));
        const SetupList list{setupOf(QStringLiteral("bmw_m4_gt3")),
                             setupOf(QStringLiteral("bmw_m4_gt3"))};
        await(home.icons().getCaricons(list));
        QCOMPARE(server.requests().size(), 1); // once per load
        QCOMPARE(list[0]->carWidget, IconView::placeholder());
        // Only the answers change. The home and the list stay the same, so the second request
        // shows that the first failure left the car open.
        server.setResponder(pictures());
        await(home.icons().getCaricons(list));
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(list[1]->carWidget.kind, IconView::Kind::Network);
    }

    // No session is set, so there is no token to send. The setups get the placeholder, and no
    // request reaches the server.
    void loggedOutNothingIsAsked()
    {
        TestHttpServer server(pictures());
        TempHome home;
        useService(home, server.url());
        const SetupList list{setupOf(QStringLiteral("bmw_m4_gt3"))};
        await(home.icons().getCaricons(list));
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(list[0]->carWidget, IconView::placeholder());
    }

    void everyTrackOfTheGameShipsAnImage()
    {
        TempHome home;
        const QStringList assets = CatalogueIcons::trackAssets();
        // Adding or removing a track image changes this number, so it has to be updated together
        // with the resources. The names below are a sample, checked with their exact case because
        // resource paths are case-sensitive.
        QCOMPARE(assets.size(), 25);
        for (const QString &track :
             {QStringLiteral("Barcelona"), QStringLiteral("brands_hatch"),
              QStringLiteral("Hungaroring"), QStringLiteral("Laguna_Seca"), QStringLiteral("monza"),
              QStringLiteral("mount_panorama"), QStringLiteral("nurburgring_24h"),
              QStringLiteral("Paul_Ricard"), QStringLiteral("Spa"), QStringLiteral("Zolder")}) {
            const QString asset = QStringLiteral("tracks/") + track + QStringLiteral(".png");
            QVERIFY2(assets.contains(asset), qPrintable(asset));
            QFile png(QStringLiteral(":/") + asset);
            // The list of assets holds only names. Opening the file shows that it was built into
            // the program, and its first bytes show that it is a PNG and not some other content
            // under that name.
            QVERIFY(png.open(QIODevice::ReadOnly));
            QVERIFY(png.readAll().startsWith("\x89PNG\r\n"));
        }
    }

    // The exact names must find their own image. A name that resembles none still gets one, so a
    // track is never left without an image here.
    void trackNamesFindTheirImage_data()
    {
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("asset");
        QTest::newRow("exact") << "monza"
                               << "tracks/monza.png";
        QTest::newRow("game case") << "Spa"
                                   << "tracks/Spa.png";
        QTest::newRow("24h") << "nurburgring_24h"
                             << "tracks/nurburgring_24h.png";
        // "Qq" has no pair of neighbouring letters in common with an asset's name, so no asset
        // scores better than another. The expected value is read from the list, so the row holds
        // whichever image comes first.
        QTest::newRow("no shared bigram: the first")
            << "Qq" << CatalogueIcons::trackAssets().value(0);
    }
    // Runs the same name through the overload for setups and the one for logs, which must agree.
    // The car "x" plays no part in the match.
    void trackNamesFindTheirImage()
    {
        QFETCH(QString, track);
        QFETCH(QString, asset);
        TempHome home;
        const SetupList list{setupOf(QStringLiteral("x"), track)};
        auto log = std::make_shared<Motec_log>();
        log->track = track;
        await(home.icons().assosiacteTrackIcons(list));
        await(home.icons().assosiacteTrackIcons(MotecLogList{log}));
        QCOMPARE(list[0]->trackWidget, IconView::asset(asset));
        QCOMPARE(log->trackWidget, IconView::asset(asset));
    }

    void filterEntriesAndThePreferredCar()
    {
        TestHttpServer server(pictures());
        TempHome home;
        useService(home, server.url());
        home.access().setSession(home.access().username(), QStringLiteral("me~1~x"));
        // Set before the entries are built, so that populateEntries() meets a preferred car which
        // is among the known ones.
        home.settings().updateSetting(QStringLiteral("preferred_car"),
                                      QStringLiteral("audi_r8_lms"));
        // The car list counts as complete once a marketplace list has come.
        home.catalogue().setMarketplaceSetups(std::make_shared<SetupList>());
        const SetupList list{setupOf(QStringLiteral("bmw_m4_gt3"), QStringLiteral("Spa")),
                             setupOf(QStringLiteral("audi_r8_lms"), QStringLiteral("monza"))};
        // These two calls supply the cars and tracks for the entries; the marketplace list set
        // above is empty and adds none.
        await(home.icons().getCaricons(list));
        await(home.icons().assosiacteTrackIcons(list));

        LogCapture log;
        home.icons().populateEntries();
        // "any" comes first and the cars follow in the order they were met, not sorted: bmw stands
        // before audi. The value keeps the spelling used by the setups, and only the label is in
        // upper case.
        QCOMPARE(values(home.icons().carEntries()),
                 QStringList({QStringLiteral("any"), QStringLiteral("bmw_m4_gt3"),
                              QStringLiteral("audi_r8_lms")}));
        QCOMPARE(home.icons().carEntries()[1].label, QStringLiteral("BMW_M4_GT3"));
        QCOMPARE(home.icons().carEntries()[1].icon, list[0]->carWidget);
        QCOMPARE(home.icons().trackEntries()[0].label, QStringLiteral("ANY TRACK"));
        QCOMPARE(home.icons().trackEntries()[1],
                 (FilterEntry{QStringLiteral("Spa"), QStringLiteral("SPA"),
                              IconView::asset(QStringLiteral("tracks/Spa.png"))}));
        // A reference, so the checks after the second populateEntries() read the current value
        // without fetching the setting again.
        const Setting &preferred = home.settings().getSetting(QStringLiteral("preferred_car"));
        QCOMPARE(preferred.options.first(),
                 (SelectOption{QStringLiteral("ANY CAR"), QStringLiteral("any")}));
        // "ANY CAR" and the two cars met.
        QCOMPARE(preferred.options.size(), 3);
        QCOMPARE(preferred.value.toString(), QStringLiteral("audi_r8_lms")); // a known car stays
        QVERIFY(log.startingWith(QStringLiteral("set preferred_car")).isEmpty());

        // This car is in none of the lists. As the car list counts as complete, populateEntries()
        // takes it for unknown and sets the preference back to "any".
        home.settings().updateSetting(QStringLiteral("preferred_car"),
                                      QStringLiteral("ferrari_296_gt3"));
        // Drops the earlier lines, so the one looked for below comes from this populateEntries()
        // call.
        log.clear();
        home.icons().populateEntries();
        QCOMPARE(preferred.value.toString(), QStringLiteral("any"));
        QVERIFY(log.has(QStringLiteral("set preferred_car to any")));
    }

    // Until the settings are loaded the user's stored car is not known, so populateEntries() must
    // not judge or replace it. The filter entries are built all the same.
    void beforeTheSettingsLoadThePreferredCarIsLeftAlone()
    {
        TempHome home(/*waitForSettings=*/false);
        QVERIFY(!home.settings().loaded);
        // Makes a car known without a request, so there is something that could wrongly reach the
        // setting.
        home.icons().addCarname(QStringLiteral("bmw_m4_gt3"), QStringLiteral("pic"));
        home.icons().populateEntries();
        // "any" and the one car added.
        QCOMPARE(home.icons().carEntries().size(), 2);
        // Still the single option the setting starts with. Had the entries been passed on, it
        // would read "ANY CAR" followed by the bmw.
        QCOMPARE(home.settings().getSetting(QStringLiteral("preferred_car")).options,
                 QList<SelectOption>({{QStringLiteral("No car selected"), QStringLiteral("any")}}));
    }
};

QTEST_GUILESS_MAIN(TestIcons)
#include "test_icons.moc"
