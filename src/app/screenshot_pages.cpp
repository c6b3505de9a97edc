#include "app/screenshot_pages.h"

#include "app/my_app.h"
#include "app/screenshot_support.h"
#include "general/debug_log.h"
#include "general/start_chain.h"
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
#include "widgets/motec/lap_chart.h"
#include "widgets/motec/motec.h"
#include "widgets/motec/motec_card.h"
#include "widgets/motec/motec_confirmation.h"
#include "widgets/motec/motec_log_list_view.h"
#include "widgets/motec/motec_setup_choice.h"
#include "widgets/settings/folder_picker.h"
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

namespace Shots {

// The published setup of the logged-in user for which others sent the most MoTeC logs; null
// when none has any.
SetupPtr setupWithMostLogs(UiState &ui)
{
    QCoro::waitFor(ui.catalogue()._loadMySetups());
    SetupPtr best;
    qsizetype most = 0;
    for (const SetupPtr &setup : ui.catalogue().cloudSetups().value_or(SetupList())) {
        const auto info = QCoro::waitFor(ui.catalogue().getSharingInfo(*setup));
        if (info.ok() && info.value.sharedLogs.size() > most) {
            most = info.value.sharedLogs.size();
            best = setup;
        }
    }
    return best;
}

// The share window with the logs others sent. The demo's logs were sent for a setup of
// alice (the demo users share one password), so without logs of its own the user lends
// alice's session for the picture and logs in again afterwards.
void shootShareWindow(MyApp &window, const QString &user, const QString &password)
{
    UiState &ui = window.ui();
    Navigator *nav = window.navigator();
    SetupPtr setup = setupWithMostLogs(ui);
    const bool lent = !setup && user != QStringLiteral("alice") &&
                      QCoro::waitFor(ui.access().tryLogin(QStringLiteral("alice"), password)) &&
                      ui.access().username() == QStringLiteral("alice");
    if (lent)
        setup = setupWithMostLogs(ui);
    if (!setup) {
        // Still worth a picture: the window of any published setup.
        const auto cloud = ui.catalogue().cloudSetups().value_or(SetupList());
        if (cloud.isEmpty())
            fail(QStringLiteral("no published setup for the share window"));
        else
            setup = cloud.first();
    }
    if (setup) {
        auto *share = SetupShareWindow::open(ui, *nav, setup, {});
        QPointer<SetupShareWindow> guard(share);
        if (!waitFor([&] { return !guard || guard->borrowingPolicy().has_value(); }))
            fail(QStringLiteral("the share window got no sharing information"));
        shoot(&window, QStringLiteral("13-share-window"));
        nav->close();
    }
    if (lent) {
        QCoro::waitFor(ui.access().tryLogin(user, password));
        QCoro::waitFor(ui.catalogue()._loadMySetups());
    }
}

// Both notices of the version check over the page shown.
void shootVersionNotices(MyApp &window)
{
    UiState &ui = window.ui();
    Navigator *nav = window.navigator();
    const QDateTime until(QDate(2030, 6, 15), QTime(0, 0));
    VersionNoticeDialog::showUpdateAvailable(ui, *nav, until);
    shoot(&window, QStringLiteral("14-version-update"));
    nav->close();
    // Closing the outdated notice ends the program; not here.
    const auto exit = std::exchange(window.ui().exit, [](int) {});
    VersionNoticeDialog::showOutdated(ui, *nav, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    shoot(&window, QStringLiteral("15-version-outdated"));
    nav->close();
    window.ui().exit = exit;
}

// Gives `user` a relation of every state: a request it sent, one it received, one it
// declined, next to the friends it has. Helper accounts do the other sides.
void seedFriendLooks(UiState &ui, const QString &user, const QString &password)
{
    const QString helperPassword = QStringLiteral("screenshots-pw");
    const auto as = [&](const QString &name, const QString &pw) {
        return QCoro::waitFor(ui.access().tryLogin(name, pw));
    };
    const auto helper = [&](const QString &name) {
        QCoro::waitFor(ui.access().createAccount(name, helperPassword));
        return as(name, helperPassword);
    };
    if (!helper(QStringLiteral("shots_waiting")))
        fail(QStringLiteral("no helper account for the friends window"));
    for (const QString &name : {QStringLiteral("shots_asker"), QStringLiteral("shots_declined")}) {
        if (!helper(name))
            fail(QStringLiteral("no helper account for the friends window"));
        QCoro::waitFor(ui.friends().init());
        QCoro::waitFor(ui.friends().addFriend(user));
    }
    if (!as(user, password))
        fail(QStringLiteral("could not log in again after the helper accounts"));
    QCoro::waitFor(ui.friends().init());
    QCoro::waitFor(ui.friends().addFriend(QStringLiteral("shots_waiting")));
    for (const Friend &f : ui.friends().friends())
        if (f.username == QStringLiteral("SHOTS_DECLINED") && f.status == Status::requestNow)
            QCoro::waitFor(ui.friends().changeStatus(f, Status::declined));
}

// Waits until the friends window has drawn the service's answer to what `act` started.
void waitForAnswer(FriendsWindow *window, const std::function<void()> &act)
{
    QSignalSpy answered(window, &FriendsWindow::answered);
    act();
    if (answered.isEmpty() && !answered.wait(15000))
        fail(QStringLiteral("the friends window got no answer"));
}

// The MoTeC page, the setup choice for a log that another user's setup matches, the
// confirmation, the upload at the end of sending and the page marking the log "Done".
void shootMotec(MyApp &window)
{
    UiState &ui = window.ui();
    Navigator *nav = window.navigator();
    ui.settings().updateSetting(QStringLiteral("motec_terms_agreed"), 1);
    QCoro::waitFor(ui.catalogue().init());
    auto *page = qobject_cast<MoTec *>(nav->open(QStringLiteral("/motec")));
    if (!page || page->list()->rowCount() == 0) {
        fail(QStringLiteral("the MoTeC page shows no logs"));
        return;
    }
    // The cards with their lap figures, once read.
    QSignalSpy figuresRead(page, &MoTec::figuresRead);
    if (page->figures().isEmpty() && !figuresRead.wait(15000))
        fail(QStringLiteral("the MoTeC page read no lap figures"));
    shoot(&window, QStringLiteral("20-motec"));

    // The lap chart of the first log with timed laps.
    for (const MotecLogPtr &log : *page->list()->logs()) {
        const auto figures = log->path ? page->figures().value(*log->path) : std::nullopt;
        if (figures && figures->timedLaps() > 0) {
            page->showLapChart(log);
            break;
        }
    }
    if (topAs<LapChart>(nav)) {
        shoot(&window, QStringLiteral("20-motec-lap-chart"));
        nav->close();
    } else {
        fail(QStringLiteral("no MoTeC log of the demo has timed laps"));
    }

    // The first log, newest first, with a setup of another user to choose.
    int row = 0;
    const auto choosable = [&ui](const MotecLogPtr &log) {
        for (const SetupPtr &setup : MotecSetupChoice::candidates(ui, *log))
            if (ui.catalogue().isOther(*setup))
                return !log->setupId;
        return false;
    };
    while (row < page->list()->rowCount() && !choosable(page->logs()->at(row)))
        ++row;
    if (row == page->list()->rowCount()) {
        fail(QStringLiteral("no MoTeC log matches a setup of another user"));
        return;
    }
    page->list()->scrollToRow(row);
    const MotecLogPtr log = page->logs()->at(row);
    page->associate(log);
    auto *choice = topAs<MotecSetupChoice>(nav);
    if (!choice)
        return fail(QStringLiteral("the setup choice did not open"));
    shoot(&window, QStringLiteral("21-motec-setups"));

    int other = 0;
    while (!choice->selectTile(other))
        ++other;
    choice->selectTile(other)->params().onTap();
    auto *confirm = topAs<MotecConfirmation>(nav);
    if (!confirm)
        return fail(QStringLiteral("the confirmation did not open"));
    shoot(&window, QStringLiteral("22-motec-confirm"));

    // The whole log has gone out: the moving bar until the fresh page takes its place.
    bool shot = false;
    QObject::connect(confirm, &MotecConfirmation::completing, confirm, [&] {
        shootNow(&window, QStringLiteral("23-motec-uploading"));
        shot = true;
    });
    confirm->confirm();
    if (!waitFor([&] { return shot && nav->dialogs().isEmpty(); }))
        return fail(QStringLiteral("the upload did not end on a fresh MoTeC page"));
    page = qobject_cast<MoTec *>(nav->topPage());
    if (!page)
        return fail(QStringLiteral("no MoTeC page after the upload"));
    for (int i = 0; i < page->list()->rowCount(); ++i)
        if (page->logs()->at(i)->name == log->name)
            page->list()->scrollToRow(i);
    shoot(&window, QStringLiteral("24-motec-done"));
}

// The examine page of a real setup and of a file that is not one, the chooser of the setup
// to compare with, and the comparison.
void shootExamineAndCompare(MyApp &window, Navigator *nav)
{
    UiState &ui = window.ui();
    // A setup that others share setups of its car with, when there is one.
    SetupList setups = ui.catalogue().allSetups();
    setups += ui.local().localSetups();
    SetupPtr setup;
    for (const SetupPtr &s : setups) {
        if (s->getCarString() == QLatin1String("?"))
            continue;
        const SetupList others = CompareChooser::candidatesFor(ui, *s);
        if (others.isEmpty())
            continue;
        const bool shared = std::any_of(others.begin(), others.end(), [&ui](const SetupPtr &o) {
            return CompareChooser::ownerOf(ui, *o) != QLatin1String("you");
        });
        if (!setup || shared)
            setup = s;
        if (shared)
            break;
    }
    if (!setup) {
        fail(QStringLiteral("no setup with another of its car to compare with"));
        return;
    }
    auto *examine = qobject_cast<ExamineSetupView *>(
        nav->open(QStringLiteral("/examineSetup"), new ExamineSetupView(ui, setup)));
    if (!examine || examine->compareTile() == nullptr) {
        fail(QStringLiteral("the examine page shows no compare action"));
        return;
    }
    shoot(&window, QStringLiteral("25-examine-setup"));

    examine->openChooser();
    auto *chooser = topAs<CompareChooser>(nav);
    if (!chooser || chooser->shown().isEmpty()) {
        fail(QStringLiteral("the compare chooser lists nothing"));
        return;
    }
    shoot(&window, QStringLiteral("26-compare-chooser"));
    // The one closest to it: a few differences show best what the view does.
    SetupPtr closest;
    int fewest = 0;
    for (const SetupPtr &other : chooser->shown()) {
        const int differing = SetupDiff::compare(setup->content, other->content).differing();
        if (differing > 0 && (!closest || differing < fewest)) {
            closest = other;
            fewest = differing;
        }
    }
    chooser->choose(closest ? closest : chooser->shown().first());
    auto *compare = qobject_cast<CompareSetupsView *>(nav->topPage());
    if (!compare || compare->diff().differing() == 0)
        fail(QStringLiteral("the comparison shows no differences"));
    else
        shoot(&window, QStringLiteral("27-compare-setups"));
    if (compare) {
        compare->setOnlyDifferences(true);
        shoot(&window, QStringLiteral("28-compare-only-differences"));
    }
    nav->close();
    nav->close();

    const auto notes = std::make_shared<Setup>(
        SetupFields{.name = QStringLiteral("lap notes.json"),
                    .content = QStringLiteral("Brake at the 100 board into Les Combes."),
                    .track = QStringLiteral("Spa"),
                    .id = QStringLiteral("notes")});
    nav->open(QStringLiteral("/examineSetup"), new ExamineSetupView(ui, notes));
    shoot(&window, QStringLiteral("29-examine-not-a-setup"));
}

// My Setups filtered, sorted by "Shared", with the drop hint and with the import dialog.
void mySetups(MyApp &window, Navigator *nav)
{
    UiState &ui = window.ui();
    auto *page = qobject_cast<MySetupView *>(nav->topPage());
    if (!page) {
        fail(QStringLiteral("My Setups is not on top"));
        return;
    }
    const SetupList all = ui.catalogue().allSetups();
    if (!all.isEmpty()) {
        const QString car = all.first()->getCarString();
        const int index = page->carMenu()->findData(car);
        if (index >= 0) {
            page->carMenu()->setCurrentIndex(index);
            emit page->carMenu()->activated(index);
        }
        page->searchField()->setText(QStringLiteral("json"));
    }
    shoot(&window, QStringLiteral("30-mysetups-filtered"));
    page->searchField()->clear();
    page->carMenu()->setCurrentIndex(0);
    emit page->carMenu()->activated(0);
    page->pickSort(QStringLiteral("shared"));
    // The shared setups come last.
    page->list()->verticalScrollBar()->setValue(page->list()->verticalScrollBar()->maximum());
    shoot(&window, QStringLiteral("31-mysetups-sorted-shared"));
    page->pickSort(QStringLiteral("name"));

    QTemporaryDir desk;
    const QString file = desk.filePath(QStringLiteral("my fast setup.json"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(all.isEmpty() ? QByteArray("{\"carName\": \"bmw_m4_gt3\"}")
                                : all.first()->content.toUtf8());
    out.close();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    const QPoint centre = page->body()->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(page->body(), &enter);
    settle(400);
    shoot(&window, QStringLiteral("32-mysetups-drop-hint"));
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(page->body(), &drop);
    settle(400);
    if (nav->dialogs().isEmpty())
        fail(QStringLiteral("no import dialog after a drop"));
    shoot(&window, QStringLiteral("33-mysetups-import"));
    nav->close();
}

// The snack bars of an uninstall (with "Undo") and of an install over a different file of
// the same name; both files are put back afterwards.
void shootTrashSnackBars(MyApp &window, Navigator *nav)
{
    UiState &ui = window.ui();
    auto *page = qobject_cast<MySetupView *>(nav->topPage());
    if (!page) {
        fail(QStringLiteral("My Setups is not on top for the trash snack bars"));
        return;
    }
    waitFor([&] { return nav->currentSnackBar() == nullptr; }, 10000);
    SetupPtr local;
    for (const auto &setup : page->shownSetups())
        if (ui.catalogue().isLocal(*setup) && !ui.catalogue().isOnline(*setup)) {
            local = setup;
            break;
        }
    if (!local) {
        fail(QStringLiteral("no local setup to uninstall"));
        return;
    }
    const QString name = local->name;
    const QString content = local->content;
    auto barNamed = [nav](const QString &objectName) -> QWidget * {
        SnackBar *bar = nav->currentSnackBar();
        return bar && bar->content()->objectName() == objectName ? bar->content() : nullptr;
    };

    startChain(page->uninstall(local), "the uninstall screenshot");
    if (!waitFor([&] { return barNamed(QStringLiteral("uninstalled")) != nullptr; })) {
        fail(QStringLiteral("no snack bar after an uninstall"));
        return;
    }
    shoot(&window, QStringLiteral("45-uninstalled-undo"));
    barNamed(QStringLiteral("uninstalled"))
        ->findChild<QPushButton *>(QStringLiteral("undo"))
        ->click();
    if (!waitFor([&] {
            for (const auto &setup : ui.catalogue().allSetups())
                if (setup->name == name && ui.catalogue().isLocal(*setup))
                    return true;
            return false;
        }))
        fail(QStringLiteral("Undo did not bring the setup back"));
    waitFor([&] { return nav->currentSnackBar() == nullptr; }, 10000);

    // The same name and place with other content: the file on disk goes to the trash.
    startChain(page->installSetup(
                   std::make_shared<Setup>(SetupFields{.name = name,
                                                       .content = content + QLatin1Char('\n'),
                                                       .track = local->track,
                                                       .id = local->id})),
               "the install screenshot");
    if (!waitFor([&] { return barNamed(QStringLiteral("earlierKept")) != nullptr; })) {
        fail(QStringLiteral("no snack bar after an install over a different file"));
        return;
    }
    shoot(&window, QStringLiteral("46-install-earlier-in-trash"));
    startChain(page->installSetup(std::make_shared<Setup>(*local)), "the install screenshot");
    waitFor([&] { return nav->currentSnackBar() == nullptr; }, 30000);
}

// The Marketplace from the navigation bar: the setups of others, then with the installed ones
// shown (sorted by "Installed", at the end of the list), then the empty view of a search
// that finds only an installed setup.
void shootMarketplace(MyApp &window, Navigator *nav)
{
    UiState &ui = window.ui();
    TitleGeneral *bar = barOf(nav);
    if (bar)
        bar->marketplaceTab()->click();
    auto *page = qobject_cast<MarketPlaceView *>(nav->topPage());
    if (!page || !waitFor([&] { return page->isLoaded(); })) {
        fail(QStringLiteral("the Marketplace did not open"));
        return;
    }
    shoot(&window, QStringLiteral("40-marketplace"));

    // A setup of another user that is installed here; one is installed when none is.
    SetupPtr installed;
    for (const auto &s : ui.catalogue().marketSetups())
        if (ui.catalogue().isOther(*s) && ui.catalogue().isLocal(*s))
            installed = s;
    if (!installed) {
        for (const auto &s : page->shownSetups())
            if (ui.catalogue().isOther(*s)) {
                installed = s;
                break;
            }
        if (installed) {
            QCoro::waitFor(page->installSetup(installed));
            waitFor([&] { return nav->currentSnackBar() == nullptr; }, 30000);
        }
    }

    SettingsHandler &settings = ui.settings();
    settings.updateSetting(QStringLiteral("installed_marketplace"), 1);
    page->onSettingsClosed();
    page->header()->pickSort(QStringLiteral("installed"));
    page->list()->verticalScrollBar()->setValue(page->list()->verticalScrollBar()->maximum());
    shoot(&window, QStringLiteral("41-marketplace-installed-shown"));
    page->header()->pickSort(QStringLiteral("name"));

    settings.updateSetting(QStringLiteral("installed_marketplace"), 0);
    // Its name, or its id where the name finds others too.
    if (installed) {
        page->header()->searchField()->setText(installed->getHumanName());
        if (!page->shownSetups().isEmpty())
            page->header()->searchField()->setText(installed->id);
    } else {
        page->onSettingsClosed();
    }
    if (!page->emptyView()->isVisible())
        fail(QStringLiteral("the Marketplace shows no empty view"));
    shoot(&window, QStringLiteral("42-marketplace-empty"));
    nav->close();
}

} // namespace Shots
