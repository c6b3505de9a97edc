// Renders every page and dialog of the program offscreen to PNG files, with the home that
// HOME names and the service that TUNESHELF_SERVICE_URL names.
//   tuneshelf-screenshots OUTDIR [USER PASSWORD]
// With a user and password the pages after the login show that user's data; otherwise an
// account is created first.
#include "app/my_app.h"
#include "app/screenshot_german.h"
#include "app/screenshot_pages.h"
#include "app/screenshot_small.h"
#include "app/screenshot_support.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/friends_handler.h"
#include "logic/local_manager.h"
#include "logic/settings_handler.h"
#include "logic/setup_diff.h"
#include "widgets/account/account_menu.h"
#include "widgets/account/create_account_view.h"
#include "widgets/account/login_view.h"
#include "widgets/account/version_notice_dialog.h"
#include "widgets/controls/form_message.h"
#include "widgets/controls/snack_bar.h"
#include "widgets/controls/switcher.h"
#include "widgets/controls/text_field.h"
#include "widgets/controls/toggle_switch.h"
#include "widgets/examine/compare_chooser.h"
#include "widgets/examine/compare_setups_view.h"
#include "widgets/examine/examine_setup_view.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/page_frame.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/title_general.h"
#include "widgets/frame/ui_state.h"
#include "widgets/friends/friends_window.h"
#include "widgets/motec/motec.h"
#include "widgets/motec/motec_card.h"
#include "widgets/motec/motec_confirmation.h"
#include "widgets/motec/motec_log_list_view.h"
#include "widgets/motec/motec_setup_choice.h"
#include "widgets/settings/folder_picker.h"
#include "widgets/settings/settings_dialog.h"
#include "widgets/settings/settings_view.h"
#include "widgets/setups/market_place_view.h"
#include "widgets/setups/my_setup_view.h"
#include "widgets/setups/setup_card.h"
#include "widgets/setups/setup_list_header.h"
#include "widgets/setups/setup_list_view.h"
#include "widgets/share/setup_share_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <qcoro/qcorotask.h>
#include <utility>

using namespace Shots;

namespace {

// The setup cards and tiles in their looks, on a page of their own.
QWidget *cardGallery(UiState &ui)
{
    auto *page = new PageFrame;
    page->setTopBar(PageFrame::titleBar(QStringLiteral("Setup cards and tiles")));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const SetupList setups = ui.catalogue().allSetups().isEmpty() ? ui.local().localSetups()
                                                                  : ui.catalogue().allSetups();
    const auto tiles = [](bool first) {
        auto *row = new QWidget;
        row->setFixedWidth(400);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new Switcher(
            {.text = first ? QStringLiteral("INSTALLED") : QStringLiteral("NOT INSTALLED"),
             .selected = first,
             .icon = QStringLiteral("install_desktop"),
             .color = Theme::kGreen,
             .unselectedColor = Theme::kGrey}));
        layout->addWidget(new Switcher({.text = QStringLiteral("SHARED"),
                                        .selected = !first,
                                        .icon = QStringLiteral("share"),
                                        .color = Theme::kGreen}));
        layout->addWidget(new Switcher({.text = QStringLiteral("EXAMINE"),
                                        .icon = QStringLiteral("segment"),
                                        .color = Theme::kGreen}));
        return row;
    };
    for (int i = 0; i < qMin<qsizetype>(3, setups.size()); ++i)
        column->addWidget(new SetupCard(ui, setups[i], i < 2 ? tiles(i == 0) : nullptr, i != 1));
    auto *row = new QHBoxLayout;
    row->addWidget(new Switcher({.text = QStringLiteral("SAVED"),
                                 .selected = true,
                                 .icon = QStringLiteral("cloud"),
                                 .color = Theme::kPrimary}));
    row->addWidget(new Switcher({.text = QStringLiteral("LOCAL"),
                                 .selected = false,
                                 .icon = QStringLiteral("cloud"),
                                 .color = Theme::kPrimary,
                                 .unselectedColor = Theme::kGrey}));
    row->addWidget(new Switcher({.text = QString(),
                                 .selected = true,
                                 .icon = QStringLiteral("download"),
                                 .color = Theme::kGreen}));
    row->addWidget(new Switcher(
        {.text = QStringLiteral("Label only"), .selected = false, .color = Theme::kGreen}));
    column->addLayout(row);
    column->addStretch();
    page->setBody(body);
    return page;
}

// The start: the progress indicator (before the settings have loaded), the form, a refused
// login, the create-account form (the account is created unless `createAccount` is false),
// the login, the game-missing dialog and My Setups, where the loading chain ends.
void shootLoginAndStart(MyApp &window, Navigator *nav, const QString &user, const QString &password,
                        bool createAccount)
{
    shootNow(&window, QStringLiteral("01-login-loading"));
    auto *login = topAs<LoginView>(nav);
    if (!login || !waitFor([&] { return login->isFormShown(); }))
        fail(QStringLiteral("the login form did not appear"));
    shoot(&window, QStringLiteral("02-login"));

    // A refused login: the service's words under the form.
    login->userField()->edit()->setText(user);
    login->passwordField()->edit()->setText(QStringLiteral("not the password"));
    login->submitButton()->click();
    if (!waitFor([&] { return !login->isBusy() && login->message()->isError(); }))
        fail(QStringLiteral("the refused login said nothing"));
    shoot(&window, QStringLiteral("02b-login-failed"));

    // Create an account (unless one was given).
    login->createAccountButton()->click();
    auto *create = topAs<CreateAccountView>(nav);
    if (!create || !waitFor([&] { return create->isFormShown(); }))
        fail(QStringLiteral("the create-account form did not appear"));
    create->userField()->edit()->setText(user);
    create->passwordField()->edit()->setText(password);
    create->repeatField()->edit()->setText(password);
    shoot(&window, QStringLiteral("03-create-account"));
    if (createAccount) {
        create->submitButton()->click();
        waitFor([&] { return qobject_cast<LoginView *>(nav->top()) != nullptr; });
    } else {
        nav->replace(QStringLiteral("/login"));
    }

    // A refused login, then the login; the loading chain ends on My Setups.
    login = topAs<LoginView>(nav);
    if (!login || !waitFor([&] { return login->isFormShown(); }))
        fail(QStringLiteral("the login form did not come back"));
    else
        shootRefusedLogin(window, login, user, QStringLiteral("02b-login-failed"));
    login->userField()->edit()->setText(user);
    login->passwordField()->edit()->setText(password);
    login->submitButton()->click();
    if (!waitFor([&] {
            return nav->routeNames().endsWith(QStringLiteral("/mysetups")) ||
                   !nav->dialogs().isEmpty();
        }))
        fail(QStringLiteral("the login did not reach My Setups"));
    if (!nav->dialogs().isEmpty()) {
        shoot(&window, QStringLiteral("04-game-missing"));
        nav->close();
        waitFor([&] { return nav->routeNames().endsWith(QStringLiteral("/mysetups")); });
    } else if (login) {
        // The game was found: show the dialog on a login screen of its own for the picture.
        auto *again = qobject_cast<LoginView *>(nav->open(QStringLiteral("/login")));
        again->assettoCorsaMissing();
        shoot(&window, QStringLiteral("04-game-missing"));
        nav->close();
        nav->close();
    }
    shoot(&window, QStringLiteral("05-mysetups"));
}

// The navigation bar's account menu, the settings dialog, and the refresh button's snack
// bar while the reload runs. False when there is no navigation bar to open them from.
bool shootTitleBar(MyApp &window, Navigator *nav)
{
    TitleGeneral *bar = barOf(nav);
    if (!bar) {
        fail(QStringLiteral("no navigation bar on My Setups"));
        return false;
    }
    bar->toggleAccountMenu();
    shoot(&window, QStringLiteral("06-account-menu"));
    SettingsDialog::show(window.ui(), bar);
    waitFor([&] { return !nav->dialogs().isEmpty(); });
    shoot(&window, QStringLiteral("07-settings-dialog"));
    nav->close();
    bar->toggleAccountMenu();

    bar->refreshButton()->click();
    if (nav->currentSnackBar())
        shootNow(&window, QStringLiteral("08-refreshing"));
    else
        fail(QStringLiteral("no snack bar while refreshing"));
    waitFor([&] { return nav->currentSnackBar() == nullptr; }, 10000);
    return true;
}

// The settings page and its folder picker: the picker inside the Setups folder with a car
// folder highlighted, then the Setups folder chosen and what the settings say it holds.
// False when the page or the picker did not open.
bool shootSettings(MyApp &window, Navigator *nav)
{
    nav->open(QStringLiteral("/settings"));
    shoot(&window, QStringLiteral("09-settings"));
    auto *settingsView = qobject_cast<SettingsView *>(nav->topPage());
    if (!settingsView) {
        fail(QStringLiteral("no settings view"));
        return false;
    }
    settingsView->pickFolder(QStringLiteral("setup_path"));
    auto *picker = qobject_cast<FolderPicker *>(nav->top());
    if (!picker) {
        fail(QStringLiteral("no folder picker"));
        return false;
    }
    picker->enter(QStringLiteral("Setups"));
    if (!picker->entryNames().isEmpty())
        picker->highlight(picker->entryNames().first());
    shoot(&window, QStringLiteral("10-folder-picker"));
    picker->goTo(picker->root());
    picker->highlight(QStringLiteral("Setups"));
    picker->pick();
    waitFor([&] { return !settingsView->foundText(QStringLiteral("setup_path")).isEmpty(); });
    shoot(&window, QStringLiteral("10b-settings-folder-chosen"));
    nav->close();
    return true;
}

// The MoTeC warning over the MoTeC page.
void shootMotecWarning(MyApp &window, Navigator *nav)
{
    barOf(nav)->motecTab()->click();
    shoot(&window, QStringLiteral("11-motec-warning"));
    nav->close();
}

// My Setups: the cards and tiles on a page of their own, the page itself and the snack
// bars of the trash.
void shootMySetups(MyApp &window, Navigator *nav)
{
    nav->open(QStringLiteral("/mysetups"));
    auto *gallery = cardGallery(window.ui());
    gallery->resize(window.centralWidget()->size());
    gallery->setAttribute(Qt::WA_DontShowOnScreen);
    gallery->show();
    shoot(gallery, QStringLiteral("12-setup-cards"));
    delete gallery;
    mySetups(window, nav);
    shootTrashSnackBars(window, nav);
    nav->close();
}

// The friends window from the account menu: the list, the add form with the answer to a
// refused request, the sharing-options area; then the friends page. False when the window
// did not open.
bool shootFriends(MyApp &window, Navigator *nav, const QString &user, const QString &password)
{
    seedFriendLooks(window.ui(), user, password);
    barOf(nav)->toggleAccountMenu();
    barOf(nav)->accountMenu()->friendsEntry()->click();
    auto *friends = nav->top() ? nav->top()->findChild<FriendsWindow *>() : nullptr;
    if (!friends) {
        fail(QStringLiteral("the friends window did not open"));
        return false;
    }
    shoot(&window, QStringLiteral("16-friends"));
    friends->addEntry()->click();
    waitForAnswer(friends, [&] {
        friends->nameField()->setText(QStringLiteral("nobody-here"));
        QTest::keyClick(friends->nameField(), Qt::Key_Return);
    });
    shoot(&window, QStringLiteral("17-friends-add-form"));
    friends->addEntry()->click();
    friends->sharingEntry()->click();
    shoot(&window, QStringLiteral("18-friends-sharing"));
    nav->close();
    barOf(nav)->toggleAccountMenu();
    nav->open(QStringLiteral("/friends"));
    shoot(&window, QStringLiteral("19-friends-page"));
    nav->close();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: tuneshelf-screenshots OUTDIR [USER PASSWORD]\n";
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    Shots::setOutDir(out);
    QDir().mkpath(out);
    const bool userGiven = argc >= 4;
    const QString user = userGiven ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("shots");
    const QString password =
        userGiven ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("screenshots-pw");
    Theme::apply(app);

    // Settings of their own: nothing of the real user's is read or written.
    QTemporaryDir config;
    AppState state(
        AppConfig{.settings = {.settingsFile = config.path() + QStringLiteral("/settings.ini"),
                               .keychainService = {},
                               .tokenFile = config.path() + QStringLiteral("/token")},
                  .logToStderr = false});
    MyApp window(state);
    // The pictures are of the window at the size it opens at on a larger screen.
    window.resize(MyApp::kPreferredSize);
    window.show();
    Navigator *nav = window.navigator();

    // The pages in the order a person meets them; a step that cannot go on ends the run.
    shootLoginAndStart(window, nav, user, password, !userGiven);
    if (!shootTitleBar(window, nav) || !shootSettings(window, nav))
        return 1;
    shootMotecWarning(window, nav);
    shootMySetups(window, nav);
    shootMarketplace(window, nav);
    shootExamineAndCompare(window, nav);
    shootShareWindow(window, user, password);
    shootVersionNotices(window);
    shootMotec(window);
    if (!shootFriends(window, nav, user, password))
        return 1;
    // The smallest window, ending logged out.
    shootSmallWindow(window, user);
    shootGerman(user, password);

    return Shots::failures() == 0 ? 0 : 1;
}
