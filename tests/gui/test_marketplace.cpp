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
    f.publish(record(QStringLiteral("open.json"), QStringLiteral("audi_r8_lms"),
                     QStringLiteral("spa"), 40),
              QStringLiteral("everyone"));
    f.publish(record(QStringLiteral("closed.json"), QStringLiteral("audi_r8_lms"),
                     QStringLiteral("monza"), 41),
              QStringLiteral("friends"));
    signUp(f.home, QStringLiteral("bob"));
    f.publish(
        record(QStringLiteral("spa.json"), QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"), 50),
        QStringLiteral("everyone"));
    f.publish(record(QStringLiteral("monza.json"), QStringLiteral("bmw_m4_gt3"),
                     QStringLiteral("monza"), 51),
              QStringLiteral("everyone"));
    f.publish(record(QStringLiteral("pals.json"), QStringLiteral("porsche_992_gt3_r"),
                     QStringLiteral("zandvoort"), 52),
              QStringLiteral("friends"));
    signUp(f.home, QStringLiteral("alice"));
    f.publish(record(QStringLiteral("mine.json"), QStringLiteral("porsche_992_gt3_r"),
                     QStringLiteral("spa"), 60),
              QStringLiteral("everyone"));
    f.publish(record(QStringLiteral("quiet.json"), QStringLiteral("audi_r8_lms"),
                     QStringLiteral("monza"), 61));
    QCOMPARE(await(f.home.friends().addFriend(QStringLiteral("bob"))), QString());
    logIn(f.home, QStringLiteral("bob"));
    await(f.home.friends().init());
    for (const Friend &relation : f.home.friends().friends())
        await(f.home.friends().changeStatus(relation, Status::accepted));
    logIn(f.home, QStringLiteral("alice"));
    // A fresh friends list for alice: the marketplace loads it on its first use.
    f.home.friends().forget();
    f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                 QStringLiteral("monza.json"), content(QStringLiteral("bmw_m4_gt3"), 51));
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
        QCOMPARE(view->header()->heading()->text(), QStringLiteral("Marketplace"));
        QVERIFY(!view->isLoaded());
        QVERIFY(showsEmptyView(view));
        QCOMPARE(view->emptyText()->text(),
                 QStringLiteral("You've installed all available Setups for this filter (0)"));
        QTRY_VERIFY_WITH_TIMEOUT(view->isLoaded(), 15000);

        // The friend's friends-only setup is listed, the stranger's is not; the installed
        // monza.json is hidden.
        QCOMPARE(sortedNames(view),
                 QStringList({QStringLiteral("mine.json"), QStringLiteral("open.json"),
                              QStringLiteral("pals.json"), QStringLiteral("quiet.json"),
                              QStringLiteral("spa.json")}));
        QCOMPARE(view->hiddenInstalled(), 1);
        QVERIFY(!showsEmptyView(view));

        const QString notInstalled = QStringLiteral("NOT INSTALLED install_desktop ") + kGrey;
        const QString examine = QStringLiteral("EXAMINE segment ") + kGreen;
        QCOMPARE(describe(tiles(f, view, QStringLiteral("pals.json"))),
                 QStringList({notInstalled, QStringLiteral("Shared by\nbob"), examine}));
        QCOMPARE(describe(tiles(f, view, QStringLiteral("open.json"))),
                 QStringList({notInstalled, QStringLiteral("Shared by\ncarol"), examine}));
        QCOMPARE(
            describe(tiles(f, view, QStringLiteral("mine.json"))),
            QStringList({notInstalled,
                         QStringLiteral("SHARED share ") + kGreen + QStringLiteral(" selected"),
                         examine}));
        QCOMPARE(describe(tiles(f, view, QStringLiteral("quiet.json"))),
                 QStringList({notInstalled, QStringLiteral("SHARED share ") + kGreen, examine}));
        QVERIFY(
            view->list()->cardFor(*marketNamed(f, QStringLiteral("spa.json")))->isHighlighted());

        // "SHARED" opens the share window; closing it reloads.
        gui::click(tiles(f, view, QStringLiteral("mine.json"))->tile(1));
        QCOMPARE(f.nav()->routeNames().last(), QStringLiteral("share"));
        gui::tapOutsideDialog(f.nav());
        QTRY_COMPARE(snackText(f.nav()), QStringLiteral("refreshing"));
        QTRY_COMPARE_WITH_TIMEOUT(f.nav()->currentSnackBar(), nullptr, 15000);

        // "EXAMINE" opens the examine view for that setup; "Shared by" does nothing.
        gui::click(tiles(f, view, QStringLiteral("open.json"))->tile(1));
        QCOMPARE(f.nav()->routeNames(), QStringList({QStringLiteral("/onlinesetups")}));
        gui::click(tiles(f, view, QStringLiteral("open.json"))->tile(2));
        QCOMPARE(f.nav()->routeNames(),
                 QStringList({QStringLiteral("/onlinesetups"), QStringLiteral("/examineSetup")}));
        auto *examined = qobject_cast<ExamineSetupView *>(f.nav()->topPage());
        QVERIFY(examined &&
                examined->setup()->equals(*marketNamed(f, QStringLiteral("open.json"))));
    }

    void installedSetupsHiddenOrShown_data() { settingRows(); }
    void installedSetupsHiddenOrShown()
    {
        QFETCH(bool, shown);
        Fixture f;
        MarketPlaceView *view = openLoaded(f, shown);
        QCOMPARE(names(view).contains(QStringLiteral("monza.json")), shown);
        QCOMPARE(view->hiddenInstalled(), shown ? 0 : 1);
        if (shown) {
            QCOMPARE(describe(tiles(f, view, QStringLiteral("monza.json")), 0),
                     QStringLiteral("INSTALLED install_desktop ") + kGreen +
                         QStringLiteral(" selected"));
            QVERIFY(!view->list()
                         ->cardFor(*marketNamed(f, QStringLiteral("monza.json")))
                         ->isHighlighted());
            // Sorted by "Installed", the installed setup comes last.
            view->header()->sortButton()->menu()->actions()[1]->trigger();
            QCOMPARE(names(view).last(), QStringLiteral("monza.json"));
            QCOMPARE(names(view).size(), 6);
        }
    }

    void installThenUninstallFromTheMarketplace_data() { settingRows(); }
    void installThenUninstallFromTheMarketplace()
    {
        QFETCH(bool, shown);
        Fixture f;
        MarketPlaceView *view = openLoaded(f, shown);
        const QString file = f.home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/spa/spa.json");
        QVERIFY(!QFile::exists(file));

        gui::click(tiles(f, view, QStringLiteral("spa.json"))->tile(0));
        QTRY_COMPARE(snackText(f.nav()), QStringLiteral("refreshing"));
        QTRY_COMPARE_WITH_TIMEOUT(names(view).contains(QStringLiteral("spa.json")), shown, 15000);
        QTRY_COMPARE(view->hiddenInstalled(), shown ? 0 : 2);
        QVERIFY(QFile::exists(file));
        QCOMPARE(QFile(file).size(), content(QStringLiteral("bmw_m4_gt3"), 50).toUtf8().size());
        if (shown)
            QTRY_COMPARE(describe(tiles(f, view, QStringLiteral("spa.json")), 0),
                         QStringLiteral("INSTALLED install_desktop ") + kGreen +
                             QStringLiteral(" selected"));

        // My Setups lists it as a local file that bob shares.
        f.nav()->open(QStringLiteral("/mysetups"));
        auto *mine = qobject_cast<MySetupView *>(f.nav()->topPage());
        QVERIFY(mine);
        QCOMPARE(describe(mine->badgesFor(*named(f, QStringLiteral("spa.json")))),
                 QStringList({QStringLiteral(""), QStringLiteral("Shared by\nbob"),
                              QStringLiteral("INSTALLED install_desktop ") + kGreen +
                                  QStringLiteral(" selected")}));
        f.nav()->close();

        if (shown) {
            // Uninstalling from the card takes the file away again.
            gui::click(tiles(f, view, QStringLiteral("spa.json"))->tile(0));
            QTRY_COMPARE_WITH_TIMEOUT(describe(tiles(f, view, QStringLiteral("spa.json")), 0),
                                      QStringLiteral("NOT INSTALLED install_desktop ") + kGrey,
                                      15000);
            QVERIFY(!QFile::exists(file));
        }
    }

    void aFailedInstallIsTold()
    {
        Fixture f;
        MarketPlaceView *view = openLoaded(f, false);
        // A file stands where the car's folder would have to be made.
        f.home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/Setups/audi_r8_lms"),
                         "x");
        gui::click(tiles(f, view, QStringLiteral("open.json"))->tile(0));
        QTRY_COMPARE(snackText(f.nav()), QStringLiteral("Could not install open"));
        QTRY_VERIFY_WITH_TIMEOUT(view->isLoaded() && !f.home.catalogue().marketSetups().isEmpty(),
                                 15000);
        QVERIFY(names(view).contains(QStringLiteral("open.json")));
    }

    void emptyViewAndOpenSettings()
    {
        Fixture f;
        MarketPlaceView *view = openLoaded(f, false);
        // A search that leaves only the installed setup: it is hidden, and counted.
        QTest::keyClicks(view->header()->searchField(), QStringLiteral("monza.j"));
        QVERIFY(showsEmptyView(view));
        QCOMPARE(view->emptyText()->text(),
                 QStringLiteral("You've installed all available Setups for this filter (1)"));
        QCOMPARE(
            view->emptyHint()->text(),
            QStringLiteral("Turn \"Installed setups in marketplace\" on to show already installed "
                           "setups"));
        // A search that matches nothing hides nothing.
        QTest::keyClicks(view->header()->searchField(), QStringLiteral("x"));
        QCOMPARE(view->emptyText()->text(),
                 QStringLiteral("You've installed all available Setups for this filter (0)"));
        QTest::keyClick(view->header()->searchField(), Qt::Key_Backspace);
        QCOMPARE(view->hiddenInstalled(), 1);

        // "Open Settings" opens the settings dialog; the list follows the turned-on setting
        // when it closes.
        gui::click(view->openSettingsButton());
        QCOMPARE(f.nav()->routeNames().last(), QStringLiteral("settings"));
        auto *dialog = qobject_cast<SettingsDialog *>(f.nav()->top());
        QVERIFY(dialog);
        gui::click(dialog->view()->toggleFor(QStringLiteral("installed_marketplace")));
        QTRY_VERIFY(f.home.state()
                        .settings()
                        .getSetting(QStringLiteral("installed_marketplace"))
                        .getValue()
                        .toBool());
        QVERIFY(showsEmptyView(view));
        gui::click(dialog->closeButton());
        QCOMPARE(f.nav()->routeNames(), QStringList({QStringLiteral("/onlinesetups")}));
        QCOMPARE(names(view), QStringList({QStringLiteral("monza.json")}));
        QVERIFY(!showsEmptyView(view));
        // With the setting on the count is the one of the last filtering that hid setups.
        QCOMPARE(view->hiddenInstalled(), 1);
    }

    void searchFiltersSortAndPreferredCar()
    {
        Fixture f;
        makeMarket(f);
        f.load();
        f.home.state().settings().updateSetting(QStringLiteral("preferred_car"),
                                                QStringLiteral("bmw_m4_gt3"));
        f.home.state().settings().updateSetting(QStringLiteral("filter_automatically"), 1);
        MarketPlaceView *view = openMarket(f);
        SetupListHeader *header = view->header();
        QCOMPARE(header->carFilter(), QStringLiteral("bmw_m4_gt3"));
        QCOMPARE(header->carMenu()->currentText(), QStringLiteral("BMW_M4_GT3"));
        QCOMPARE(names(view), QStringList({QStringLiteral("spa.json")}));

        header->carMenu()->setCurrentIndex(0);
        emit header->carMenu()->activated(0);
        QCOMPARE(header->carFilter(), QStringLiteral("any"));
        header->pickTrack(QStringLiteral("monza"));
        QCOMPARE(sortedNames(view), QStringList({QStringLiteral("quiet.json")}));
        header->pickTrack(QStringLiteral(""));
        // The search looks at the user names too; sorted by name, by id.
        QTest::keyClicks(header->searchField(), QStringLiteral("bob"));
        QCOMPARE(sortedNames(view),
                 QStringList({QStringLiteral("pals.json"), QStringLiteral("spa.json")}));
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
