// The window from 1024 by 700 up, what the pages say when they have nothing to list, and the
// keyboard: the window's opening size, long names that end in "…" with the whole name in
// the tooltip, the empty states of the setup lists, the Marketplace, the MoTeC page and the
// share window, Enter on a focused button, the focus ring, the tiles the Tab key skips, and
// the "installed" bar's Undo.
#include "my_setups_fixture.h"

#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/settings_handler.h"
#include "test_http_server.h"
#include "widgets/frame/keyboard_habits.h"
#include "widgets/motec/motec.h"
#include "widgets/setups/market_place_view.h"
#include "widgets/setups/setup_list_header.h"
#include "widgets/share/setup_share_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace mysetups;

namespace {

const QString kLongName = QStringLiteral(
    "endurance night race with rain tyres and the long fuel stint for the last hour.json");

// The widgets the Tab key stops at, going once round the window from `start`.
QList<QWidget *> tabStops(QWidget *start)
{
    QList<QWidget *> stops;
    start->setFocus(Qt::TabFocusReason);
    QWidget *first = QApplication::focusWidget();
    for (int i = 0; i < 400; ++i) {
        QWidget *now = QApplication::focusWidget();
        if (!now || (i > 0 && now == first))
            break;
        stops << now;
        QTest::keyClick(now, Qt::Key_Tab);
    }
    return stops;
}

MarketPlaceView *openMarket(Fixture &f)
{
    f.app = std::make_unique<MyApp>(f.home.state(), QStringLiteral("/onlinesetups"));
    f.app->resize(1280, 800);
    f.app->show();
    auto *view = qobject_cast<MarketPlaceView *>(f.nav()->topPage());
    if (!view || !QTest::qWaitFor([view] { return view->isLoaded(); }, 15000))
        throw std::runtime_error("the marketplace did not load");
    return view;
}

} // namespace

class TestLayouts : public QObject {
    Q_OBJECT
private slots:
    void theWindowOpensOnTheScreen_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("opens");
        QTest::newRow("large screen") << QSize(1920, 1040) << QSize(1280, 800);
        QTest::newRow("1024 by 700, task bar below") << QSize(1024, 660) << QSize(1000, 612);
        QTest::newRow("smaller than the minimum") << QSize(800, 560) << QSize(900, 600);
    }
    void theWindowOpensOnTheScreen()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, opens);
        QCOMPARE(MyApp::openingSize(available), opens);
        TempHome home;
        MyApp app(home.state());
        QCOMPARE(app.minimumSize(), MyApp::kMinimumSize);
    }

    // At 1024 by 700 a long name ends in "…" with the whole name in its tooltip, and the
    // tiles of its card stand in the same column as those of a short name.
    void aLongNameElidesAndTheTilesKeepTheirColumn()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"), kLongName);
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                     QStringLiteral("dry.json"));
        f.load();
        MySetupView *view = f.open();
        f.app->resize(1024, 700);
        QTRY_COMPARE(f.app->size(), QSize(1024, 700));
        QTRY_COMPARE(view->list()->visibleCards().size(), 2);
        SetupCard *longCard = view->list()->cardFor(*named(f, kLongName));
        SetupCard *shortCard = view->list()->cardFor(*named(f, QStringLiteral("dry.json")));
        QVERIFY(longCard && shortCard);
        QTRY_VERIFY(longCard->nameLabel()->isElided());
        QVERIFY(longCard->nameLabel()->shownText().endsWith(QChar(0x2026)));
        QCOMPARE(longCard->nameLabel()->toolTip(), named(f, kLongName)->getHumanName());
        QVERIFY(!shortCard->nameLabel()->isElided());
        QVERIFY(shortCard->nameLabel()->toolTip().isEmpty());
        // Nothing pushed out: the tiles end inside the card, in one column for both cards.
        QCOMPARE(longCard->trailing()->geometry(), shortCard->trailing()->geometry());
        QVERIFY(longCard->trailing()->geometry().right() < int(longCard->cardRect().right()));
        QVERIFY(longCard->nameLabel()->geometry().right() <
                longCard->examineButton()->geometry().left());
        // Wider, more of the name shows.
        const qsizetype shownAt1024 = longCard->nameLabel()->shownText().size();
        f.app->resize(1600, 1000);
        QTRY_VERIFY(longCard->nameLabel()->shownText().size() > shownAt1024);
    }

    // A search or filter that leaves nothing says so, and its button clears them.
    void aFilterWithoutMatchOffersToClearIt()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"),
                     QStringLiteral("dry.json"));
        f.writeSetup(QStringLiteral("audi_r8_lms"), QStringLiteral("monza"),
                     QStringLiteral("wet.json"));
        f.load();
        MySetupView *view = f.open();
        QVERIFY(!view->isNoMatch());
        QVERIFY(!view->noMatchView()->isVisible());

        view->searchField()->setText(QStringLiteral("hungaroring"));
        QVERIFY(view->isNoMatch());
        QVERIFY(view->noMatchView()->isVisible());
        QVERIFY(!view->list()->isVisible());
        QCOMPARE(view->noMatchText()->text(),
                 QString::fromUtf8("No setup matches \u201Chungaroring\u201D."));
        gui::click(view->clearFiltersButton());
        QVERIFY(view->searchText().isEmpty());
        QCOMPARE(view->shownSetups().size(), 2);
        QVERIFY(view->list()->isVisible());

        // A car and a track that each list setups, but none together.
        view->pickCar(QStringLiteral("audi_r8_lms"));
        view->pickTrack(QStringLiteral("spa"));
        QCOMPARE(view->noMatchText()->text(), QStringLiteral("No setup matches these filters."));
        QVERIFY(view->noMatchView()->isVisible());
        // Enter on the focused button clears them too.
        f.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        view->clearFiltersButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view->clearFiltersButton(), Qt::Key_Return);
        QTRY_COMPARE(view->shownSetups().size(), 2);
        QCOMPARE(view->carFilter(), QStringLiteral("any"));
        QCOMPARE(view->trackFilter(), QStringLiteral("any"));
    }

    // Without the service and without a copy of its last list, the Marketplace says it is
    // offline, not that everything is installed.
    void theMarketplaceSaysItIsOffline()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        f.home.state().config().serviceUrl = deadServiceUrl();
        f.load();
        MarketPlaceView *view = openMarket(f);
        QVERIFY(view->emptyView()->isVisible());
        QCOMPARE(view->emptyText()->text(),
                 QStringLiteral("Offline: the Marketplace could not be reached"));
        QCOMPARE(view->emptyHint()->text(),
                 QStringLiteral("Press the refresh button at the top to try again."));
        QVERIFY(!view->openSettingsButton()->isVisible());
    }

    // The MoTeC page without a MoTeC folder says where it looked and offers the settings;
    // with the folder and no log yet, it says so.
    void theMotecPageSaysWhyItIsEmpty()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        QVERIFY(QDir(f.home.motecFolder()).removeRecursively());
        f.load();
        f.app = std::make_unique<MyApp>(f.home.state(), QStringLiteral("/motec"));
        f.app->show();
        auto *page = qobject_cast<MoTec *>(f.nav()->topPage());
        QVERIFY(page);
        QVERIFY(page->emptyView()->isVisible());
        QCOMPARE(page->emptyText()->text(), QStringLiteral("No MoTeC folder found"));
        QVERIFY2(page->emptyHint()->text().contains(QDir::toNativeSeparators(f.home.motecFolder())),
                 qPrintable(page->emptyHint()->text()));
        QVERIFY(page->emptySettingsButton()->isVisible());
        gui::click(page->emptySettingsButton());
        QTRY_VERIFY(!f.nav()->dialogs().isEmpty());
        f.nav()->close();

        QVERIFY(QDir().mkpath(f.home.motecFolder()));
        f.load();
        QTRY_COMPARE(page->emptyText()->text(), QStringLiteral("No MoTeC logs yet"));
        QVERIFY(page->emptyHint()->text().contains(QDir::toNativeSeparators(f.home.motecFolder())));
        QVERIFY(!page->emptySettingsButton()->isVisible());
    }

    // The share window of a setup no one has sent a log for says so.
    void theShareWindowSaysNoLogsYet()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"), kLongName);
        f.load();
        f.publish(*named(f, kLongName));
        f.load();
        f.open();
        auto *share = SetupShareWindow::open(f.app->ui(), *f.nav(), named(f, kLongName), {});
        QSignalSpy read(share, &SetupShareWindow::readEnded);
        QVERIFY(read.wait(10000));
        QVERIFY(share->noLogsText()->isVisible());
        QCOMPARE(share->noLogsText()->text(),
                 QStringLiteral("No MoTeC logs yet. When a driver uploads a log driven with this "
                                "setup, it shows here for 30 days."));
        QCOMPARE(share->logsTitle()->text(), QStringLiteral("Shared Motec-logs (0)"));
    }

    // Enter presses the focused button as Space does; the keyboard's focus wears the ring,
    // a click's does not.
    void enterPressesTheFocusedButtonAndFocusShows()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"),
                     QStringLiteral("dry.json"));
        f.load();
        MySetupView *view = f.open();
        f.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        QVERIFY(KeyboardHabits::instance());

        QToolButton *examine =
            view->list()->cardFor(*named(f, QStringLiteral("dry.json")))->examineButton();
        examine->setFocus(Qt::TabFocusReason);
        QCOMPARE(KeyboardHabits::instance()->ringedWidget(), examine);
        QTest::keyClick(examine, Qt::Key_Return);
        QTRY_COMPARE(f.nav()->routeNames().last(), QStringLiteral("/examineSetup"));
        f.nav()->close();
        QTRY_COMPARE(f.nav()->topPage(), view);
        f.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));

        QComboBox *cars = view->carMenu();
        cars->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(KeyboardHabits::instance()->ringedWidget(), cars);
        view->searchField()->setFocus(Qt::MouseFocusReason);
        QCOMPARE(KeyboardHabits::instance()->ringedWidget(), nullptr);
    }

    // The Tab key stops at the tiles that act and skips the ones that do nothing; each says
    // what a tap does.
    void inertTilesAreNoTabStops()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"),
                     QStringLiteral("local.json"));
        f.load();
        MySetupView *view = f.open();
        f.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        BadgeRow *row = view->badgesFor(*named(f, QStringLiteral("local.json")));
        QVERIFY(row);
        Switcher *local = row->tile(0);
        Switcher *unavailable = row->tile(1);
        QCOMPARE(unavailable->text(), QStringLiteral("UNAVAILABLE"));
        QCOMPARE(unavailable->focusPolicy(), Qt::NoFocus);
        QCOMPARE(unavailable->toolTip(), QStringLiteral("Save it online to share it."));
        QCOMPARE(local->toolTip(), QStringLiteral("Only on this computer. Tap to save it online."));
        const QList<QWidget *> stops = tabStops(view->searchField());
        QVERIFY(stops.contains(local));
        QVERIFY(stops.contains(row->tile(2)));
        QVERIFY(!stops.contains(unavailable));
        QVERIFY(!view->sortButton()->toolTip().isEmpty());
    }

    // A Marketplace install ends with "{name} installed" and Undo, which uninstalls it.
    void anInstallCanBeUndone()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("bob"));
        const QString text = content(QStringLiteral("bmw_m4_gt3"), 66);
        f.publish(Setup(SetupFields{.name = QStringLiteral("fast.json"),
                                    .content = text,
                                    .track = QStringLiteral("spa"),
                                    .id = Setup::localId(QStringLiteral("fast.json"), text,
                                                         QStringLiteral("spa"))}),
                  QStringLiteral("everyone"));
        signUp(f.home, QStringLiteral("alice"));
        f.load();
        MarketPlaceView *view = openMarket(f);
        QCOMPARE(view->shownSetups().size(), 1);
        const QString file = f.home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/spa/fast.json");
        gui::click(view->badgesFor(*view->shownSetups().first())->tile(0));
        QTRY_VERIFY(QFile::exists(file));
        // Once the reload has taken the card away.
        QTRY_COMPARE_WITH_TIMEOUT(snackText(f.nav()), QStringLiteral("installed"), 15000);
        QVERIFY(view->shownSetups().isEmpty());
        QWidget *bar = f.nav()->currentSnackBar()->content();
        QCOMPARE(bar->findChild<QLabel *>()->text(), QStringLiteral("fast installed"));
        gui::click(bar->findChild<QPushButton *>(QStringLiteral("undo")));
        QTRY_VERIFY(!QFile::exists(file));
        QTRY_COMPARE_WITH_TIMEOUT(snackText(f.nav()), QStringLiteral("uninstalled"), 15000);
        QTRY_COMPARE(view->shownSetups().size(), 1);
    }
};

QTEST_MAIN(TestLayouts)
#include "test_layouts.moc"
