/*
 * Drives the running program through its main pages at a window size of 1024 by 700 and takes a
 * picture at each stop. My Setups is opened first and stays beneath the pages and dialogs that
 * follow, each closed again before the next, so its page object also serves the examine picture
 * near the end. The logout comes last because the earlier steps work with the user's setups and
 * logs. Steps that depend on the service or on an animation wait for a visible state or a signal
 * first, and a step that does not get there is reported through fail(). The refused login is a
 * function of its own, so it can run on a login form at another window size too.
 */
#include "app/screenshot_small.h"

#include "app/my_app.h"
#include "app/screenshot_support.h"
#include "general/start_chain.h"
#include "logic/access_handler.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "widgets/account/account_menu.h"
#include "widgets/account/login_view.h"
#include "widgets/controls/snack_bar.h"
#include "widgets/controls/switcher.h"
#include "widgets/controls/text_field.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/ui_state.h"
#include "widgets/motec/motec.h"
#include "widgets/motec/motec_confirmation.h"
#include "widgets/motec/motec_log_list_view.h"
#include "widgets/motec/motec_setup_choice.h"
#include "widgets/settings/settings_dialog.h"
#include "widgets/setups/market_place_view.h"
#include "widgets/setups/my_setup_view.h"
#include "widgets/setups/setup_card.h"
#include "widgets/setups/setup_list_view.h"
#include "widgets/share/setup_share_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace Shots {

namespace {

// The longest file name of the library, so that the pictures show how a long name fits.
SetupPtr longestNamed(const SetupList &setups)
{
    // Stays null for an empty list, which the callers test for. Among names of equal length the
    // first one wins, because only a strictly longer name replaces it.
    SetupPtr longest;
    for (const SetupPtr &setup : setups)
        if (!longest || setup->name.size() > longest->name.size())
            longest = setup;
    return longest;
}

void motecDialogs(MyApp &window, Navigator *nav, const QString &prefix)
{
    UiState &ui = window.ui();
    auto *page = qobject_cast<MoTec *>(nav->open(QStringLiteral("/motec")));
    if (!page)
        return fail(QStringLiteral("no MoTeC page at %1").arg(prefix));
    shoot(&window, prefix + QStringLiteral("-motec"));
    // Looks for the first log that has a setup of another user among its candidates and shows the
    // dialogs for that one only. Without such a log, the picture of the page is all that is taken,
    // and that is not reported as a failure.
    for (int row = 0; row < page->list()->rowCount(); ++row) {
        const MotecLogPtr log = page->logs()->at(row);
        bool other = false;
        for (const SetupPtr &setup : MotecSetupChoice::candidates(ui, *log))
            other = other || ui.catalogue().isOther(*setup);
        if (!other)
            continue;
        page->associate(log);
        auto *choice = topAs<MotecSetupChoice>(nav);
        if (!choice)
            return fail(QStringLiteral("no setup choice at %1").arg(prefix));
        shoot(&window, prefix + QStringLiteral("-motec-setups"));
        // Not every index has a tile to select, so the first one that yields a tile is taken.
        int index = 0;
        while (index < choice->setups().size() && !choice->selectTile(index))
            ++index;
        if (!choice->selectTile(index))
            return fail(QStringLiteral("no setup to select at %1").arg(prefix));
        choice->selectTile(index)->params().onTap();
        if (!topAs<MotecConfirmation>(nav))
            return fail(QStringLiteral("no confirmation at %1").arg(prefix));
        shoot(&window, prefix + QStringLiteral("-motec-confirm"));
        // The confirmation is closed without confirming, so no log is sent from here.
        nav->close();
        break;
    }
    nav->close();
}

} // namespace

void shootSmallWindow(MyApp &window, const QString &user)
{
    UiState &ui = window.ui();
    Navigator *nav = window.navigator();
    const QSize before = window.size();
    window.resize(1024, 700);
    settle(200);
    const QString prefix = QStringLiteral("1024");

    // My Setups with the longest name of the library on top, and a search without a match.
    auto *mine = qobject_cast<MySetupView *>(nav->open(QStringLiteral("/mysetups")));
    if (!mine)
        return fail(QStringLiteral("no My Setups at 1024"));
    // Cuts the last five characters, the length of ".json": "my fast setup.json" has 18 characters
    // and becomes the search text "my fast setup". A name shorter than five gives a negative
    // count, for which left() returns the whole name.
    if (const SetupPtr longest = longestNamed(mine->shownSetups()))
        mine->searchField()->setText(longest->name.left(longest->name.size() - 5));
    shoot(&window, prefix + QStringLiteral("-mysetups-long-name"));
    mine->searchField()->clear();
    shoot(&window, prefix + QStringLiteral("-mysetups"));
    mine->searchField()->setText(QStringLiteral("no setup is called this"));
    shoot(&window, prefix + QStringLiteral("-mysetups-no-match"));
    // Ends the search without a match; the examine picture further down needs setups shown on this
    // page.
    mine->clearFiltersButton()->click();

    // The Marketplace, the MoTeC page with its dialogs, the settings.
    auto *market = qobject_cast<MarketPlaceView *>(nav->open(QStringLiteral("/onlinesetups")));
    if (market && waitFor([&] { return market->isLoaded(); })) {
        shoot(&window, prefix + QStringLiteral("-marketplace"));
        // An install of another user's setup ends with its bar and "Undo", which takes the
        // file out again.
        SetupPtr other;
        // Only a setup that is not installed yet will do, since "Undo" removes the file and must
        // not take one that was there before.
        for (const SetupPtr &setup : market->shownSetups())
            if (ui.catalogue().isOther(*setup) && !ui.catalogue().isLocal(*setup)) {
                other = setup;
                break;
            }
        // Null both when no bar is up and when the bar is a different one, so waiting on it cannot
        // mistake another message for the expected one.
        const auto barNamed = [nav](const QString &name) -> QWidget * {
            SnackBar *bar = nav->currentSnackBar();
            return bar && bar->content()->objectName() == name ? bar->content() : nullptr;
        };
        // A bar left from an earlier step has to go first, so that the next one seen belongs to
        // this install.
        waitFor([&] { return nav->currentSnackBar() == nullptr; }, 20000);
        if (other) {
            // Started without waiting for its end: the bar has to be caught, pictured and clicked
            // while it is still up.
            startChain(market->installSetup(other), "the install screenshot");
            if (waitFor([&] { return barNamed(QStringLiteral("installed")) != nullptr; })) {
                shoot(&window, prefix + QStringLiteral("-marketplace-installed-undo"));
                barNamed(QStringLiteral("installed"))
                    ->findChild<QPushButton *>(QStringLiteral("undo"))
                    ->click();
                if (!waitFor([&] { return !ui.catalogue().isLocal(*other); }))
                    fail(QStringLiteral("Undo did not uninstall the setup"));
            } else {
                fail(QStringLiteral("no \"installed\" bar after an install"));
            }
            // Keeps a remaining bar out of the pictures that follow.
            waitFor([&] { return nav->currentSnackBar() == nullptr; }, 30000);
        }
    } else {
        fail(QStringLiteral("no Marketplace at 1024"));
    }
    nav->close();
    motecDialogs(window, nav, prefix);
    nav->open(QStringLiteral("/settings"));
    shoot(&window, prefix + QStringLiteral("-settings"));
    nav->close();
    SettingsDialog::show(ui, nav->topPage());
    waitFor([&] { return !nav->dialogs().isEmpty(); });
    shoot(&window, prefix + QStringLiteral("-settings-dialog"));
    nav->close();

    // The share window of the published setup with the longest name.
    if (const SetupPtr shared = longestNamed(ui.catalogue().cloudSetups().value_or(SetupList()))) {
        auto *share = SetupShareWindow::open(ui, *nav, shared, {});
        QSignalSpy read(share, &SetupShareWindow::readEnded);
        // The result is not looked at: after ten seconds without the signal the picture is taken
        // all the same.
        read.wait(10000);
        shoot(&window, prefix + QStringLiteral("-share-window"));
        nav->close();
    }
    // The examine page of the first setup.
    if (!mine->shownSetups().isEmpty()) {
        SetupCard::examineSetup(ui, mine, mine->shownSetups().first());
        shoot(&window, prefix + QStringLiteral("-examine"));
        nav->close();
    }
    nav->close();

    // Logged out: the login form, then a refused login.
    ui.access().logout();
    nav->replace(QStringLiteral("/login"));
    auto *login = topAs<LoginView>(nav);
    if (!login || !waitFor([&] { return login->isFormShown(); }))
        return fail(QStringLiteral("no login form at 1024"));
    shoot(&window, prefix + QStringLiteral("-login"));
    // Comes before the resize below, so this picture has the small size too.
    shootRefusedLogin(window, login, user, prefix + QStringLiteral("-login-failed"));
    window.resize(before);
}

void shootRefusedLogin(MyApp &window, LoginView *login, const QString &user, const QString &name)
{
    // The spy exists before the click, so an answer given during the click is counted. wait() only
    // notices signals that arrive after it is called, hence the isEmpty() test ahead of it.
    QSignalSpy answered(login, &LoginView::loginAnswered);
    login->userField()->edit()->setText(user);
    login->passwordField()->edit()->setText(QStringLiteral("not the password"));
    login->submitButton()->click();
    if (answered.isEmpty() && !answered.wait(15000))
        return fail(QStringLiteral("the refused login was not answered"));
    shoot(&window, name);
    login->passwordField()->edit()->clear();
}

} // namespace Shots
