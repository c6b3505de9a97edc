// The navigation bar: the tabs and the page they mark, the account button and its menu,
// logout, the refresh button with its snack bar, and the MoTeC warning gate.
#include "app/my_app.h"
#include "gui_helpers.h"
#include "logic/access_handler.h"
#include "logic/local_manager.h"
#include "temp_home.h"
#include "test_http_server.h"
#include "widgets/account/account_menu.h"
#include "widgets/account/login_view.h"
#include "widgets/controls/snack_bar.h"
#include "widgets/controls/switcher.h"
#include "widgets/frame/modal_layer.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/title_general.h"
#include "widgets/motec/motec_warning.h"
#include "widgets/settings/settings_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Finds the bar of the page that is on top at the time of the call, and null if that page has
// none. A pointer kept from an earlier call still means the earlier page's bar, so a test that has
// moved to another page must call this again, as motecGateChoices() does for its last click.
TitleGeneral *barOn(Navigator *nav)
{
    return nav->topPage()->findChild<TitleGeneral *>();
}

// The colour inside a tab's rounded left end: its fill, or the bar behind it.
QColor tabFill(TitleGeneral *bar, QPushButton *tab)
{
    // Grabbing paints the bar as it is now, so the colour is what a user would see and not a
    // stored property. The tab's geometry is relative to its parent and is used here as a position
    // in the bar's picture, so the two must share an origin and one image pixel must be one widget
    // unit.
    const QImage image = bar->grab().toImage();
    // Six pixels in from the left edge at half height is past the rounded corner and short of the
    // centred text.
    return image.pixelColor(tab->geometry().left() + 6, tab->geometry().center().y());
}

} // namespace

// Each test declares its TempHome before its MyApp. Locals are destroyed in reverse order, so the
// window is gone before the state it was built on; keep that order in new tests. Slots ending in
// _data fill the table for the slot of the same name, which then runs once per row.
class TestTitleGeneral : public QObject {
    Q_OBJECT
private slots:
    // The number is an index into the tabs array of the test: 0 is My Setups, 1 Marketplace, 2
    // MoTeC. The examine view counts as part of My Setups, while the settings and friends pages
    // belong to no tab.
    void tabsMarkTheCurrentPage_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("marked"); // -1: none
        QTest::newRow("my setups") << "/mysetups" << 0;
        QTest::newRow("marketplace") << "/onlinesetups" << 1;
        QTest::newRow("motec") << "/motec" << 2;
        QTest::newRow("settings") << "/settings" << -1;
        QTest::newRow("friends") << "/friends" << -1;
        QTest::newRow("examine") << "/examineSetup" << 0;
    }
    void tabsMarkTheCurrentPage()
    {
        QFETCH(QString, route);
        QFETCH(int, marked);
        TempHome home;
        MyApp app(home.state(), route);
        app.show();
        TitleGeneral *bar = barOn(app.navigator());
        QVERIFY(bar);
        const QPushButton *tabs[] = {bar->mySetupsTab(), bar->marketplaceTab(), bar->motecTab()};
        QCOMPARE(QStringList({tabs[0]->text(), tabs[1]->text(), tabs[2]->text()}),
                 QStringList({QStringLiteral("My Setups"), QStringLiteral("Marketplace"),
                              QStringLiteral("MoTeC (beta)")}));
        // All three tabs are checked in every row, so a second tab marked by mistake fails too.
        // With -1 the comparison i == marked is false for 0, 1 and 2, and every tab must have the
        // dark fill.
        for (int i = 0; i < 3; ++i) {
            const QColor fill = tabFill(bar, const_cast<QPushButton *>(tabs[i]));
            // The current page's tab has no fill; the others the dark grey.
            QCOMPARE(fill, i == marked ? Theme::kCard : Theme::kDarkPrimarySetting);
            // The bar's own answer is checked beside the painted colour, so the two cannot drift
            // apart.
            QCOMPARE(bar->isTabMarked(i), i == marked);
        }
        // Spaced 10 apart.
        QCOMPARE(tabs[1]->geometry().left() - tabs[0]->geometry().right() - 1, 10);
    }

    // The last column is the whole stack of routes, bottom first. A tab adds its page above the
    // current one and never replaces it: from /settings, tab 0 gives /settings, /mysetups. Where
    // the page is already the current one, the stack stays at one entry.
    void tabsOpenPagesOnTop_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("same page does nothing")
            << "/mysetups" << 0 << QStringList({QStringLiteral("/mysetups")});
        QTest::newRow("marketplace on top")
            << "/mysetups" << 1
            << QStringList({QStringLiteral("/mysetups"), QStringLiteral("/onlinesetups")});
        QTest::newRow("marketplace again does nothing")
            << "/onlinesetups" << 1 << QStringList({QStringLiteral("/onlinesetups")});
        QTest::newRow("my setups from settings")
            << "/settings" << 0
            << QStringList({QStringLiteral("/settings"), QStringLiteral("/mysetups")});
        // Opened alone, the examine view has no page below to go back to: the tab opens it.
        QTest::newRow("my setups tab on the examine view")
            << "/examineSetup" << 0
            << QStringList({QStringLiteral("/examineSetup"), QStringLiteral("/mysetups")});
    }
    void tabsOpenPagesOnTop()
    {
        QFETCH(QString, route);
        QFETCH(int, tab);
        TempHome home;
        MyApp app(home.state(), route);
        app.show();
        TitleGeneral *bar = barOn(app.navigator());
        QPushButton *tabs[] = {bar->mySetupsTab(), bar->marketplaceTab(), bar->motecTab()};
        // click() runs the connected slots before it returns, so the stack can be compared right
        // away without waiting for events.
        tabs[tab]->click();
        QTEST(app.navigator()->routeNames(), "after");
    }

    void accountMenu()
    {
        TempHome home;
        // Only the name is changed; the token the session already has is handed back as it was.
        // The bar is built afterwards and shows the name in capitals.
        home.access().setSession(QStringLiteral("bob_1"), home.access().token());
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        Navigator *nav = app.navigator();
        TitleGeneral *bar = barOn(nav);
        QCOMPARE(bar->accountButton()->text(), QStringLiteral("BOB_1"));
        // A null menu is how these tests recognise a hidden one, so the pointer has to be fetched
        // again after each toggle.
        QCOMPARE(bar->accountMenu(), nullptr);

        bar->accountButton()->click();
        AccountMenu *menu = bar->accountMenu();
        QVERIFY(menu);
        // A card of 300 by 400 at the window's top right corner, above the page.
        QCOMPARE(menu->geometry(), QRect(nav->width() - 300, 0, 300, 400));
        QCOMPARE(menu->nameLabel()->text(), QStringLiteral("BOB_1"));
        QCOMPARE(QStringList({menu->settingsEntry()->text(), menu->friendsEntry()->text(),
                              menu->logoutEntry()->text()}),
                 QStringList({QStringLiteral("Settings"), QStringLiteral("Friends"),
                              QStringLiteral("Logout")}));
        QVERIFY(menu->logoutEntry()->geometry().top() >
                menu->friendsEntry()->geometry().bottom() + 100);

        // The friends entry opens the friends window and keeps the menu.
        menu->friendsEntry()->click();
        // The friends window opened from the menu is a dialog named "friends", without the slash
        // of the full page "/friends" that the tab test opens.
        QCOMPARE(nav->routeNames(),
                 QStringList({QStringLiteral("/mysetups"), QStringLiteral("friends")}));
        QVERIFY(bar->accountMenu());
        // The dialog must go before the account button is pressed again, so that the next steps
        // work on the page and its menu alone.
        nav->close();

        // Pressing the account button again hides it; the close button too.
        bar->accountButton()->click();
        QCOMPARE(bar->accountMenu(), nullptr);
        bar->accountButton()->click();
        bar->accountMenu()->closeButton()->click();
        QCOMPARE(bar->accountMenu(), nullptr);

        // The menu follows the window's corner.
        bar->accountButton()->click();
        // The menu may be moved only after the resize has been handled, so the next check polls.
        // right() is the last column inside a rectangle: in a window 1000 wide, a menu touching
        // the edge ends at 999, which is width - 1.
        app.resize(1000, 700);
        QTRY_COMPARE(bar->accountMenu()->geometry().right(), nav->width() - 1);
    }

    // Esc and a click beside the menu hide it, as desktop menus do; a click on the account
    // button still toggles it; Esc in a dialog above closes the dialog only. A long name is
    // elided with "…" and shown whole in the tooltip.
    void accountMenuHabits()
    {
        TempHome home;
        const QString name = QStringLiteral("a_driver_with_a_really_long_name_indeed_x");
        home.access().setSession(name, home.access().token());
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        // Qt has a focus widget only while one of the application's windows is active, and the Esc
        // presses below are sent to that widget.
        QApplication::setActiveWindow(&app);
        Navigator *nav = app.navigator();
        TitleGeneral *bar = barOn(nav);
        QPushButton *account = bar->accountButton();
        QVERIFY(account->text().endsWith(QStringLiteral("…")));
        // The text is measured in the button's own font, since the same name takes a different
        // width in another font.
        QVERIFY(account->fontMetrics().horizontalAdvance(account->text()) <=
                TitleGeneral::kAccountNameWidth);
        QCOMPARE(account->toolTip(), name.toUpper());

        // Real mouse events are sent here instead of click(), which only triggers the button. A
        // press on the account button is also a press beside the menu: if both the hiding and the
        // toggling acted on it, the menu would close and open again at once. The second press
        // below checks that it stays closed.
        QTest::mouseClick(account, Qt::LeftButton);
        AccountMenu *menu = bar->accountMenu();
        QVERIFY(menu);
        // The menu keeps the full name for itself; only the label's text is shortened to the
        // label's width.
        QCOMPARE(menu->userName(), name.toUpper());
        QVERIFY(menu->nameLabel()->text().endsWith(QStringLiteral("…")));
        QVERIFY(menu->nameLabel()->fontMetrics().horizontalAdvance(menu->nameLabel()->text()) <=
                menu->nameLabel()->width());
        QCOMPARE(menu->nameLabel()->toolTip(), name.toUpper());

        QTest::mouseClick(account, Qt::LeftButton); // the button hides it again
        QCOMPARE(bar->accountMenu(), nullptr);
        QTest::mouseClick(account, Qt::LeftButton);
        QVERIFY(bar->accountMenu());
        // The key goes to the account button if nothing has the focus, because keyClick() needs a
        // widget to send to.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : account,
                        Qt::Key_Escape);
        QCOMPARE(bar->accountMenu(), nullptr);

        QTest::mouseClick(account, Qt::LeftButton);
        QVERIFY(bar->accountMenu());
        // The point is 20 pixels in from the bottom left corner, far from the menu, which takes
        // the top right 300 by 400.
        QTest::mouseClick(nav->topPage(), Qt::LeftButton, {}, QPoint(20, nav->height() - 20));
        QCOMPARE(bar->accountMenu(), nullptr);

        // Esc in the friends window closes that window and leaves the menu.
        QTest::mouseClick(account, Qt::LeftButton);
        bar->accountMenu()->friendsEntry()->click();
        QCOMPARE(nav->routeNames(),
                 QStringList({QStringLiteral("/mysetups"), QStringLiteral("friends")}));
        // Waits until the focus has left the page for the dialog. Sent too early, Esc would reach
        // the page and hide the menu instead of closing the friends window.
        QTRY_VERIFY(nav->entryOf(QApplication::focusWidget()) != nav->topPage());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/mysetups")}));
        QVERIFY(bar->accountMenu());
    }

    // Both ways out of the settings dialog must have the same result: the route is gone and the
    // bar's action has run exactly once.
    void settingsFromTheMenu_data()
    {
        QTest::addColumn<bool>("byTapOutside");
        QTest::newRow("close button") << false;
        QTest::newRow("tap outside") << true;
    }
    void settingsFromTheMenu()
    {
        QFETCH(bool, byTapOutside);
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        Navigator *nav = app.navigator();
        // Counts the runs of the action given to the bar below. It must still be 0 while the
        // dialog is open and 1 after it has closed.
        int closed = 0;
        // A page's bar with an action for when the settings close.
        auto *bar = new TitleGeneral(
            app.ui(), VP::MySetups, [&] { ++closed; }, nav->topPage());
        // The menu is opened on this second bar and not on the page's own, because only this one
        // carries the counting action.
        bar->toggleAccountMenu();
        bar->accountMenu()->settingsEntry()->click();
        auto *dialog = qobject_cast<SettingsDialog *>(nav->top());
        QVERIFY(dialog);
        QCOMPARE(nav->routeNames(),
                 QStringList({QStringLiteral("/mysetups"), QStringLiteral("settings")}));
        // The size is read from the first widget inside the dialog's entry, not from the entry
        // itself.
        QCOMPARE(nav->entryOf(dialog)->findChild<QWidget *>()->size(), QSize(600, 500));
        // An entry does not hide the menu.
        QVERIFY(bar->accountMenu());
        QCOMPARE(closed, 0);
        if (byTapOutside)
            gui::tapOutsideDialog(nav);
        else
            dialog->closeButton()->click();
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/mysetups")}));
        QCOMPARE(closed, 1);
    }

    void logout()
    {
        TempHome home;
        // The session is made from the stored token, as at a program start, and not with
        // setSession(): reLogin() reads the setting, and the name BOB on the button comes from the
        // part before the first ~. This way logout has a stored token to clear.
        home.settings().updateSetting(QStringLiteral("token"), QStringLiteral("bob~3~secret"));
        await(home.access().reLogin());
        // Held by pointer so that the window can be destroyed in the middle of the test, before
        // the state is restarted.
        auto app = std::make_unique<MyApp>(home.state(), QStringLiteral("/mysetups"));
        app->show();
        Navigator *nav = app->navigator();
        TitleGeneral *bar = barOn(nav);
        QCOMPARE(bar->accountButton()->text(), QStringLiteral("BOB"));
        // A message shown and one waiting (an Undo of the session) go with the session.
        nav->showSnackBar(new QLabel(QStringLiteral("shown")), Qt::black, 60000);
        // The first message is still up, so this one has to wait in the queue. The long time of
        // 60000 keeps the first from running out by itself, so that an empty queue below can only
        // come from the logout.
        nav->showSnackBar(new QLabel(QStringLiteral("waiting")), Qt::black, 60000);
        QVERIFY(nav->currentSnackBar());
        bar->toggleAccountMenu();
        bar->accountMenu()->logoutEntry()->click();
        QCOMPARE(nav->currentSnackBar(), nullptr);
        QCOMPARE(nav->pendingSnackBars(), 0);

        QCOMPARE(home.access().username(), std::nullopt);
        QCOMPARE(home.access().token(), std::nullopt);
        QCOMPARE(home.settings().getSetting(QStringLiteral("token")).value.toString(), QString());
        // The whole stack is replaced and not just covered: no page of the old session is left
        // below the login page.
        QCOMPARE(nav->routeNames(), QStringList({QStringLiteral("/login")}));
        // The settings have long loaded: the form at once, no restore.
        auto *login = qobject_cast<LoginView *>(nav->top());
        QVERIFY(login && login->isFormShown());
        app.reset(); // the window goes before the state it was handed
        home.restart();
        // Read again after the restart, so a token cleared only in memory and still stored would
        // be found here.
        QCOMPARE(home.settings().getSetting(QStringLiteral("token")).value.toString(), QString());
    }

    void refreshShowsSnackBar()
    {
        TempHome home;
        home.generate({.setups = 6, .motecPairs = 0, .oddEntries = false});
        gui::ServiceUrl service(deadServiceUrl());
        // With a session the reload asks the service (which refuses), so it takes a while.
        home.access().setSession(QStringLiteral("bob"), QStringLiteral("bob~1~x"));
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        Navigator *nav = app.navigator();
        TitleGeneral *bar = barOn(nav);
        // The spy has to exist before the click, or a signal sent early would be missed.
        QSignalSpy refreshed(bar, &TitleGeneral::refreshed);
        bar->refreshButton()->click();
        SnackBar *snack = nav->currentSnackBar();
        QVERIFY(snack);
        QStringList texts;
        for (auto *label : snack->content()->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("refreshing...")));
        // A surface that stands out from the page, and the text in white on it.
        QCOMPARE(snack->grab().toImage().pixelColor(snack->width() - 5, snack->height() / 2),
                 Theme::kGrey800);
        QVERIFY(Theme::kGrey800 != Theme::kPage);

        // wait() runs the event loop and counts only signals sent after it starts. That is enough
        // here because the reload has to ask the service first; aQuickRefreshStillShowsItsBar()
        // cannot rely on this.
        QVERIFY(refreshed.wait(10000));
        // The reload scanned the local files again and closed its snack bar.
        QCOMPARE(home.local().localSetups().size(), 6);
        // Polls because the bar may outlast the signal: it stays for a minimum time even when the
        // reload is done.
        QTRY_COMPARE(nav->currentSnackBar(), nullptr);
    }

    // A reload that ends at once still shows its bar long enough to be seen.
    void aQuickRefreshStillShowsItsBar()
    {
        TempHome home;
        home.generate({.setups = 2, .motecPairs = 0, .oddEntries = false});
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        Navigator *nav = app.navigator();
        TitleGeneral *bar = barOn(nav);
        QSignalSpy refreshed(bar, &TitleGeneral::refreshed);
        // Started before the click, so the measured time covers the whole life of the snack bar.
        QElapsedTimer clock;
        clock.start();
        bar->refreshButton()->click();
        // Without a session the signal may come during the click itself. A plain wait() would then
        // wait for a second one that never comes, so the count is looked at first.
        QVERIFY(refreshed.count() == 1 || refreshed.wait(5000)); // nobody logged in: quick
        QVERIFY(nav->currentSnackBar());
        QTRY_COMPARE_WITH_TIMEOUT(nav->currentSnackBar(), nullptr, 5000);
        // The 50 ms allow for timers that fire a little early and for rounding; the minimum itself
        // is Navigator's constant.
        QVERIFY2(clock.elapsed() >= Navigator::kMinimumRefreshing - 50,
                 qPrintable(QString::number(clock.elapsed())));
    }

    // The mark shows while the service cannot be reached; the refresh button tries again
    // and takes it away once the service answers.
    void theOfflineMarkFollowsTheService()
    {
        TempHome home;
        home.generate({.setups = 3, .motecPairs = 0, .oddEntries = false});
        TestHttpServer server([](const auto &) { return TestHttpServer::Reply::json("[]"); });
        // The working server is already up but the app is pointed at a dead address first. That
        // the server has seen no request by the end of the first refresh shows that the failure
        // came from the address in the configuration.
        home.state().config().serviceUrl = deadServiceUrl();
        home.access().setSession(QStringLiteral("bob"), QStringLiteral("bob~1~x"));
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        TitleGeneral *bar = barOn(app.navigator());
        // The mark is not shown in advance: it takes a failed request, which the first refresh
        // brings about.
        QVERIFY(!bar->offlineMark()->isVisible());

        QSignalSpy refreshed(bar, &TitleGeneral::refreshed);
        bar->refreshButton()->click();
        QVERIFY(refreshed.wait(10000));
        QVERIFY(bar->offlineMark()->isVisible());
        QVERIFY(bar->offlineMark()->geometry().right() < bar->refreshButton()->geometry().left());
        QVERIFY(server.requests().isEmpty());

        // Changed while the app is running. The next refresh must pick up the new address without
        // a restart, and the request seen by the server proves that it did.
        home.state().config().serviceUrl = server.url();
        bar->refreshButton()->click();
        // The spy still holds the signal of the first refresh, but wait() returns true only for a
        // new one.
        QVERIFY(refreshed.wait(10000));
        QVERIFY(!server.requests().isEmpty());
        QVERIFY(!bar->offlineMark()->isVisible());
    }

    void motecGateNotBeforeSettingsLoaded()
    {
        TempHome home(false);
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        // Guards the test's premise: with the settings already loaded, the click would lead to the
        // warning and the test would check something else.
        QVERIFY(!home.settings().loaded);
        // While the settings are not loaded, it is not known whether the user has agreed, so the
        // page opens without the warning on top.
        barOn(app.navigator())->motecTab()->click();
        QCOMPARE(app.navigator()->routeNames(),
                 QStringList({QStringLiteral("/mysetups"), QStringLiteral("/motec")}));
    }

    void motecGateOnceAgreed()
    {
        TempHome home;
        // Any stored agreement must keep the dialog away, so the expected stack ends with the page
        // and has no motec-warning entry.
        home.settings().updateSetting(QStringLiteral("motec_terms_agreed"), 1);
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        barOn(app.navigator())->motecTab()->click();
        QCOMPARE(app.navigator()->routeNames(),
                 QStringList({QStringLiteral("/mysetups"), QStringLiteral("/motec")}));
    }

    // withDialog is the stack just after the tab is clicked, after is the stack once a tile has
    // been chosen, and stored is the agreement saved by then.
    void motecGateChoices_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QStringList>("withDialog");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("stored");
        // The warning is not simply closed: another page takes its place. Starting from /mysetups,
        // the tab adds /motec and the warning, and agreeing turns the warning into a second
        // /motec, so three entries remain.
        QTest::newRow("agree") << "/mysetups" << true
                               << QStringList({QStringLiteral("/mysetups"),
                                               QStringLiteral("/motec"),
                                               QStringLiteral("motec-warning")})
                               << QStringList({QStringLiteral("/mysetups"),
                                               QStringLiteral("/motec"), QStringLiteral("/motec")})
                               << 1;
        // Leaving puts /mysetups where the warning was, on top of the MoTeC page, so the setups
        // page is in the stack twice.
        QTest::newRow("leave") << "/mysetups" << false
                               << QStringList({QStringLiteral("/mysetups"),
                                               QStringLiteral("/motec"),
                                               QStringLiteral("motec-warning")})
                               << QStringList({QStringLiteral("/mysetups"),
                                               QStringLiteral("/motec"),
                                               QStringLiteral("/mysetups")})
                               << 0;
        // On the MoTeC page its tab opens no page, but the warning still comes.
        QTest::newRow("from the motec page")
            << "/motec" << false
            << QStringList({QStringLiteral("/motec"), QStringLiteral("motec-warning")})
            << QStringList({QStringLiteral("/motec"), QStringLiteral("/mysetups")}) << 0;
    }
    void motecGateChoices()
    {
        QFETCH(QString, start);
        QFETCH(bool, agree);
        TempHome home;
        MyApp app(home.state(), start);
        app.show();
        Navigator *nav = app.navigator();
        barOn(nav)->motecTab()->click();
        QTEST(nav->routeNames(), "withDialog");
        auto *warning = qobject_cast<MotecWarning *>(nav->top());
        QVERIFY(warning);
        QCOMPARE(nav->entryOf(warning)->findChild<QWidget *>()->size(), QSize(700, 300));
        QCOMPARE(warning->agreeTile()->text(),
                 QStringLiteral("I understand & will use this with caution"));
        QCOMPARE(warning->leaveTile()->text(), QStringLiteral("Leave this tab"));
        QCOMPARE(warning->agreeTile()->params().color, Theme::kPrimary);
        QCOMPARE(warning->leaveTile()->params().color, Theme::kGreen);
        QVERIFY(!warning->agreeTile()->isSelected() && !warning->leaveTile()->isSelected());
        QCOMPARE(warning->agreeTile()->width(), warning->leaveTile()->width());

        // A tap outside does not close it, nor does Esc.
        gui::tapOutsideDialog(nav);
        // The stack is compared with the same column as before the tap, so neither a closed nor a
        // second warning would pass. Only the two tiles may end this dialog.
        QTEST(nav->routeNames(), "withDialog");
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : warning,
                        Qt::Key_Escape);
        QTEST(nav->routeNames(), "withDialog");

        gui::click(agree ? warning->agreeTile() : warning->leaveTile());
        QTEST(nav->routeNames(), "after");
        // A setting that was never written also reads as 0, so the leave rows accept both a
        // missing value and a stored 0.
        QTEST(home.settings().getSetting(QStringLiteral("motec_terms_agreed")).value.toInt(),
              "stored");
        // The file is opened separately, so the choice must have been handed to the settings file
        // and not just kept by the app's own settings object.
        QSettings stored(home.settingsFile(), QSettings::IniFormat);
        QTEST(stored.value("motec_terms_agreed").toInt(), "stored");
        // Once agreed, the tab never asks again.
        barOn(nav)->motecTab()->click();
        // The bar is looked up again because a new page is on top after the choice. After
        // agreeing, no dialog may be open; after leaving, the same tab must bring the warning
        // back, so the list is not empty. Both cases fit in one comparison with agree.
        QCOMPARE(nav->dialogs().isEmpty(), agree);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestTitleGeneral)
#include "test_title_general.moc"
