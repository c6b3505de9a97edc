// The Marketplace against the reference service: the tiles of a friend's, a stranger's and
// the user's own setups, hiding installed setups and the empty view with its way to the
// settings, installing and uninstalling from the cards, the search, filters and sort order.
#include "my_setups_fixture.h"

#include "logic/app_state.h"
#include "logic/friends_handler.h"
#include "logic/settings_handler.h"
#include "widgets/controls/toggle_switch.h"
#include "widgets/examine/examine_setup_view.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"
#include "widgets/settings/settings_dialog.h"
#include "widgets/settings/settings_view.h"
#include "widgets/setups/market_place_view.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace mysetups;

namespace {

const QString kGreen = Theme::kGreen.name();
const QString kGrey = Theme::kGrey.name();

Setup record(const QString &name, const QString &car, const QString &track, int fuel)
{
    const QString text = content(car, fuel);
    return Setup(SetupFields{
        .name = name, .content = text, .track = track, .id = Setup::localId(name, text, track)});
}

// What the others share and alice sees:
// - bob (a friend): "spa.json" and "monza.json" for everyone, "pals.json" for friends; alice
//   has monza.json installed;
// - carol (a stranger): "open.json" for everyone, "closed.json" for friends only;
// - alice herself: "mine.json" for everyone and "quiet.json" for nobody, neither installed.
void makeMarket(Fixture &f)
{
    signUp(f.home, QStringLiteral("carol"));
    f.publish(record("open.json", "audi_r8_lms", "spa", 40), "everyone");
    f.publish(record("closed.json", "audi_r8_lms", "monza", 41), "friends");
    signUp(f.home, QStringLiteral("bob"));
    f.publish(record("spa.json", "bmw_m4_gt3", "spa", 50), "everyone");
    f.publish(record("monza.json", "bmw_m4_gt3", "monza", 51), "everyone");
    f.publish(record("pals.json", "porsche_992_gt3_r", "zandvoort", 52), "friends");
    signUp(f.home, QStringLiteral("alice"));
    f.publish(record("mine.json", "porsche_992_gt3_r", "spa", 60), "everyone");
    f.publish(record("quiet.json", "audi_r8_lms", "monza", 61));
    QCOMPARE(await(f.home.friends().addFriend(QStringLiteral("bob"))), QString());
    logIn(f.home, QStringLiteral("bob"));
    await(f.home.friends().init());
    for (const Friend &relation : f.home.friends().friends())
        await(f.home.friends().changeStatus(relation, Status::accepted));
    logIn(f.home, QStringLiteral("alice"));
    // A fresh friends list for alice: the marketplace loads it on its first use.
    f.home.friends().forget();
    f.writeSetup("bmw_m4_gt3", "monza", "monza.json", content("bmw_m4_gt3", 51));
}

void showInstalled(Fixture &f, bool on)
{
    f.home.state().settings().updateSetting(QStringLiteral("installed_marketplace"), on ? 1 : 0);
}

MarketPlaceView *openMarket(Fixture &f)
{
    f.app = std::make_unique<MyApp>(f.home.state(), QStringLiteral("/onlinesetups"));
    f.app->show();
    auto *view = qobject_cast<MarketPlaceView *>(f.nav()->topPage());
    if (!view || !QTest::qWaitFor([view] { return view->isLoaded(); }, 15000))
        throw std::runtime_error("the marketplace did not load");
    return view;
}

// The market of makeMarket() loaded as at start-up, and the page opened with the setting
// "installed_marketplace" on or off.
MarketPlaceView *openLoaded(Fixture &f, bool showInstalledSetups)
{
    makeMarket(f);
    f.load();
    showInstalled(f, showInstalledSetups);
    return openMarket(f);
}

void settingRows()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("installed hidden") << false;
    QTest::newRow("installed shown") << true;
}

SetupPtr marketNamed(Fixture &f, const QString &name)
{
    for (const auto &s : f.home.catalogue().marketSetups())
        if (s->name == name)
            return s;
    return {};
}

QStringList names(const MarketPlaceView *view)
{
    QStringList out;
    for (const auto &s : view->shownSetups())
        out << s->name;
    return out;
}

QStringList sortedNames(const MarketPlaceView *view)
{
    QStringList out = names(view);
    out.sort();
    return out;
}

BadgeRow *tiles(Fixture &f, MarketPlaceView *view, const QString &name)
{
    const SetupPtr s = marketNamed(f, name);
    return s ? view->badgesFor(*s) : nullptr;
}

bool showsEmptyView(const MarketPlaceView *view)
{
    return view->emptyView()->isVisibleTo(const_cast<MarketPlaceView *>(view)) &&
           !view->list()->isVisibleTo(const_cast<MarketPlaceView *>(view));
}

} // namespace

class TestMarketplace : public QObject {
    Q_OBJECT
private slots:
    void tilesOfAFriendsAStrangersAndTheUsersOwnSetups()
    {
        Fixture f;
        makeMarket(f);
        // The catalogue has no marketplace list (as after a load that did not get to it): the
        // page asks for it and shows the empty view with the count 0 until it arrives.
        f.load();
        f.home.catalogue().setMarketplaceSetups(nullptr);
        f.app = std::make_unique<MyApp>(f.home.state(), QStringLiteral("/onlinesetups"));
        f.app->show();
        auto *view = qobject_cast<MarketPlaceView *>(f.nav()->topPage());
        QVERIFY(view);
        QCOMPARE(view->header()->heading()->text(), QString("Marketplace"));
        QVERIFY(!view->isLoaded());
        QVERIFY(showsEmptyView(view));
        QCOMPARE(view->emptyText()->text(),
                 QString("You've installed all available Setups for this filter (0)"));
        QTRY_VERIFY_WITH_TIMEOUT(view->isLoaded(), 15000);

        // The friend's friends-only setup is listed, the stranger's is not; the installed
        // monza.json is hidden.
        QCOMPARE(sortedNames(view),
                 QStringList({"mine.json", "open.json", "pals.json", "quiet.json", "spa.json"}));
        QCOMPARE(view->hiddenInstalled(), 1);
        QVERIFY(!showsEmptyView(view));

        const QString notInstalled = "NOT INSTALLED install_desktop " + kGrey;
        const QString examine = "EXAMINE segment " + kGreen;
        QCOMPARE(describe(tiles(f, view, "pals.json")),
                 QStringList({notInstalled, "Shared by\nbob", examine}));
        QCOMPARE(describe(tiles(f, view, "open.json")),
                 QStringList({notInstalled, "Shared by\ncarol", examine}));
        QCOMPARE(describe(tiles(f, view, "mine.json")),
                 QStringList({notInstalled, "SHARED share " + kGreen + " selected", examine}));
        QCOMPARE(describe(tiles(f, view, "quiet.json")),
                 QStringList({notInstalled, "SHARED share " + kGreen, examine}));
        QVERIFY(view->list()->cardFor(*marketNamed(f, "spa.json"))->isHighlighted());

        // "SHARED" opens the share window; closing it reloads.
        gui::click(tiles(f, view, "mine.json")->tile(1));
        QCOMPARE(f.nav()->routeNames().last(), QString("share"));
        gui::tapOutsideDialog(f.nav());
        QTRY_COMPARE(snackText(f.nav()), QString("refreshing"));
        QTRY_COMPARE_WITH_TIMEOUT(f.nav()->currentSnackBar(), nullptr, 15000);

        // "EXAMINE" opens the examine view for that setup; "Shared by" does nothing.
        gui::click(tiles(f, view, "open.json")->tile(1));
        QCOMPARE(f.nav()->routeNames(), QStringList({"/onlinesetups"}));
        gui::click(tiles(f, view, "open.json")->tile(2));
        QCOMPARE(f.nav()->routeNames(), QStringList({"/onlinesetups", "/examineSetup"}));
        auto *examined = qobject_cast<ExamineSetupView *>(f.nav()->topPage());
        QVERIFY(examined && examined->setup()->equals(*marketNamed(f, "open.json")));
    }

    void installedSetupsHiddenOrShown_data() { settingRows(); }
    void installedSetupsHiddenOrShown()
    {
        QFETCH(bool, shown);
        Fixture f;
        MarketPlaceView *view = openLoaded(f, shown);
        QCOMPARE(names(view).contains("monza.json"), shown);
        QCOMPARE(view->hiddenInstalled(), shown ? 0 : 1);
        if (shown) {
            QCOMPARE(describe(tiles(f, view, "monza.json"), 0),
                     "INSTALLED install_desktop " + kGreen + " selected");
            QVERIFY(!view->list()->cardFor(*marketNamed(f, "monza.json"))->isHighlighted());
            // Sorted by "Installed", the installed setup comes last.
            view->header()->sortButton()->menu()->actions()[1]->trigger();
            QCOMPARE(names(view).last(), QString("monza.json"));
            QCOMPARE(names(view).size(), 6);
        }
    }

    void installThenUninstallFromTheMarketplace_data() { settingRows(); }
    void installThenUninstallFromTheMarketplace()
    {
        QFETCH(bool, shown);
        Fixture f;
        MarketPlaceView *view = openLoaded(f, shown);
        const QString file = f.home.setupsFolder() + "/bmw_m4_gt3/spa/spa.json";
        QVERIFY(!QFile::exists(file));

        gui::click(tiles(f, view, "spa.json")->tile(0));
        QTRY_COMPARE(snackText(f.nav()), QString("refreshing"));
        QTRY_COMPARE_WITH_TIMEOUT(names(view).contains("spa.json"), shown, 15000);
        QTRY_COMPARE(view->hiddenInstalled(), shown ? 0 : 2);
        QVERIFY(QFile::exists(file));
        QCOMPARE(QFile(file).size(), content("bmw_m4_gt3", 50).toUtf8().size());
        if (shown)
            QTRY_COMPARE(describe(tiles(f, view, "spa.json"), 0),
                         "INSTALLED install_desktop " + kGreen + " selected");

        // My Setups lists it as a local file that bob shares.
        f.nav()->open(QStringLiteral("/mysetups"));
        auto *mine = qobject_cast<MySetupView *>(f.nav()->topPage());
        QVERIFY(mine);
        QCOMPARE(describe(mine->badgesFor(*named(f, "spa.json"))),
                 QStringList(
                     {"", "Shared by\nbob", "INSTALLED install_desktop " + kGreen + " selected"}));
        f.nav()->close();

        if (shown) {
            // Uninstalling from the card takes the file away again.
            gui::click(tiles(f, view, "spa.json")->tile(0));
            QTRY_COMPARE_WITH_TIMEOUT(describe(tiles(f, view, "spa.json"), 0),
                                      "NOT INSTALLED install_desktop " + kGrey, 15000);
            QVERIFY(!QFile::exists(file));
        }
    }

    void aFailedInstallIsTold()
    {
        Fixture f;
        MarketPlaceView *view = openLoaded(f, false);
        // A file stands where the car's folder would have to be made.
        f.home.writeFile("Documents/Assetto Corsa Competizione/Setups/audi_r8_lms", "x");
        gui::click(tiles(f, view, "open.json")->tile(0));
        QTRY_COMPARE(snackText(f.nav()), QString("Could not install open"));
        QTRY_VERIFY_WITH_TIMEOUT(view->isLoaded() && !f.home.catalogue().marketSetups().isEmpty(),
                                 15000);
        QVERIFY(names(view).contains("open.json"));
    }

    void emptyViewAndOpenSettings()
    {
        Fixture f;
        MarketPlaceView *view = openLoaded(f, false);
        // A search that leaves only the installed setup: it is hidden, and counted.
        QTest::keyClicks(view->header()->searchField(), "monza.j");
        QVERIFY(showsEmptyView(view));
        QCOMPARE(view->emptyText()->text(),
                 QString("You've installed all available Setups for this filter (1)"));
        QCOMPARE(view->emptyHint()->text(),
                 QString("Turn \"Installed setups in marketplace\" on to show already installed "
                         "setups"));
        // A search that matches nothing hides nothing.
        QTest::keyClicks(view->header()->searchField(), "x");
        QCOMPARE(view->emptyText()->text(),
                 QString("You've installed all available Setups for this filter (0)"));
        QTest::keyClick(view->header()->searchField(), Qt::Key_Backspace);
        QCOMPARE(view->hiddenInstalled(), 1);

        // "Open Settings" opens the settings dialog; the list follows the turned-on setting
        // when it closes.
        gui::click(view->openSettingsButton());
        QCOMPARE(f.nav()->routeNames().last(), QString("settings"));
        auto *dialog = qobject_cast<SettingsDialog *>(f.nav()->top());
        QVERIFY(dialog);
        gui::click(dialog->view()->toggleFor("installed_marketplace"));
        QTRY_VERIFY(
            f.home.state().settings().getSetting("installed_marketplace").getValue().toBool());
        QVERIFY(showsEmptyView(view));
        gui::click(dialog->closeButton());
        QCOMPARE(f.nav()->routeNames(), QStringList({"/onlinesetups"}));
        QCOMPARE(names(view), QStringList({"monza.json"}));
        QVERIFY(!showsEmptyView(view));
        // With the setting on the count is the one of the last filtering that hid setups.
        QCOMPARE(view->hiddenInstalled(), 1);
    }

    void searchFiltersSortAndPreferredCar()
    {
        Fixture f;
        makeMarket(f);
        f.load();
        f.home.state().settings().updateSetting("preferred_car", "bmw_m4_gt3");
        f.home.state().settings().updateSetting("filter_automatically", 1);
        MarketPlaceView *view = openMarket(f);
        SetupListHeader *header = view->header();
        QCOMPARE(header->carFilter(), QString("bmw_m4_gt3"));
        QCOMPARE(header->carMenu()->currentText(), QString("BMW_M4_GT3"));
        QCOMPARE(names(view), QStringList({"spa.json"}));

        header->carMenu()->setCurrentIndex(0);
        emit header->carMenu()->activated(0);
        QCOMPARE(header->carFilter(), QString("any"));
        header->pickTrack("monza");
        QCOMPARE(sortedNames(view), QStringList({"quiet.json"}));
        header->pickTrack("");
        // The search looks at the user names too; sorted by name, by id.
        QTest::keyClicks(header->searchField(), "bob");
        QCOMPARE(sortedNames(view), QStringList({"pals.json", "spa.json"}));
        header->searchField()->clear();
        QStringList ids;
        for (const auto &s : view->shownSetups())
            ids << s->id;
        QStringList sorted = ids;
        sorted.sort(Qt::CaseSensitive);
        QCOMPARE(ids, sorted);
        QCOMPARE(ids.size(), 5);
        // The list shows the same setups.
        QCOMPARE(view->list()->setups().toList(), view->shownSetups());
    }
};

QTEST_MAIN(TestMarketplace)
#include "test_marketplace.moc"
