/*
 * Builds the navigation bar of a page: the tabs, an offline mark, a refresh button and the account
 * button with its menu. The table of tabs links each button to its page value and route, and the
 * tabs act on the navigator found through the bar's parents, so outside one they do nothing.
 * Signals from the gateway, the catalogue and the session keep the mark and the name current. The
 * menu is made on the first click and belongs to the surrounding page, not to the bar, so its
 * callbacks check that the bar still exists.
 */
#include "title_general.h"

#include "general/debug_log.h"
#include "general/network_gateway.h"
#include "general/start_chain.h"
#include "logic/access_handler.h"
#include "logic/data_handler.h"
#include "logic/settings_handler.h"
#include "navigator.h"
#include "theme.h"
#include "ui_state.h"
#include "widgets/account/account_menu.h"
#include "widgets/controls/icons.h"
#include "widgets/controls/snack_bar.h"
#include "widgets/friends/friends_window.h"
#include "widgets/motec/motec_warning.h"
#include "widgets/setups/setup_actions.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// Holds literals only; the label is translated when the button is made.
struct Tab {
    const char *label;
    const char *icon;
    VP page;
    const char *route;
};

// The position in this table is the tab's number throughout: in `tabs_`, in the object names and
// in openTab(). The loops over the tabs count to 3, so a new row means changing them as well.
const Tab kTabs[3] = {
    {QT_TRANSLATE_NOOP("TitleGeneral", "My Setups"), "cloud", VP::MySetups, "/mysetups"},
    {QT_TRANSLATE_NOOP("TitleGeneral", "Marketplace"), "shop", VP::OnlineSetups, "/onlinesetups"},
    {QT_TRANSLATE_NOOP("TitleGeneral", "MoTeC (beta)"), "wrench", VP::MoTec, "/motec"},
};

// A small pill: a crossed-out cloud and "Offline".
QWidget *makeOfflineMark()
{
    auto *mark = new QWidget;
    mark->setObjectName(QStringLiteral("offlineMark"));
    // A free function has no tr(), so the translation context is named by hand.
    mark->setToolTip(QCoreApplication::translate(
        "TitleGeneral", "The service cannot be reached. Refresh tries again."));
    mark->setAttribute(Qt::WA_StyledBackground);
    // The selector by name keeps the background off the labels inside. A radius of 14 is half the
    // height of 28 and gives round ends.
    mark->setStyleSheet(QStringLiteral("#offlineMark { background: %1; border-radius: 14px; }")
                            .arg(Theme::kGrey800.name()));
    mark->setFixedHeight(28);
    auto *row = new QHBoxLayout(mark);
    row->setContentsMargins(10, 0, 12, 0);
    row->setSpacing(6);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::icon(QStringLiteral("cloud_off"), Theme::kGrey).pixmap(18, 18));
    row->addWidget(icon);
    auto *text = new QLabel(QCoreApplication::translate("TitleGeneral", "Offline"));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::kGrey.name()));
    text->setFont(Theme::font(0.9, QFont::DemiBold));
    row->addWidget(text);
    return mark;
}

} // namespace

TitleGeneral::TitleGeneral(UiState &ui, VP currentPage, std::function<void()> onSettingsClosed,
                           QWidget *parent)
    : QWidget(parent), ui_(ui), currentPage_(currentPage),
      onSettingsClosed_(std::move(onSettingsClosed))
{
    setObjectName(QStringLiteral("navigationBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    for (int i = 0; i < 3; ++i) {
        auto *tab = new QPushButton(tr(kTabs[i].label));
        // Must be set before styleTab(), which reads the tab's number from the last character of
        // this name.
        tab->setObjectName(QStringLiteral("tab%1").arg(i));
        tab->setCursor(Qt::PointingHandCursor);
        tab->setFixedHeight(40);
        tab->setIconSize(QSize(20, 20));
        styleTab(tab, kTabs[i].page == currentPage_);
        connect(tab, &QPushButton::clicked, this, [this, i] { openTab(i); });
        tabs_[i] = tab;
        row->addWidget(tab);
    }
    row->addStretch();

    offline_ = makeOfflineMark();
    row->addWidget(offline_);
    connect(&ui_.gateway(), &NetworkGateway::offlineChanged, this, &TitleGeneral::showOffline);
    connect(&ui_.catalogue(), &DataHandler::changed, this, &TitleGeneral::showOffline);
    connect(&ui_.access(), &AccessHandler::sessionChanged, this, &TitleGeneral::redraw);
    // The signals report only later changes, so the state at the start is read here.
    showOffline();

    refresh_ = new QToolButton;
    refresh_->setObjectName(QStringLiteral("refresh"));
    refresh_->setToolTip(tr("Refresh"));
    refresh_->setIcon(Icons::icon(QStringLiteral("refresh"), Theme::kText));
    refresh_->setIconSize(QSize(22, 22));
    refresh_->setFixedSize(40, 40);
    refresh_->setCursor(Qt::PointingHandCursor);
    refresh_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; "
                                           "border-radius: 20px; }"
                                           "QToolButton:hover { background: %2; }")
                                .arg(Theme::kPrimary.name(), Theme::kPrimary.lighter(115).name()));
    connect(refresh_, &QToolButton::clicked, this,
            [this] { startChain(refresh(), "TitleGeneral::refresh"); });
    row->addWidget(refresh_);

    account_ = new QPushButton;
    account_->setObjectName(QStringLiteral("account"));
    account_->setCursor(Qt::PointingHandCursor);
    account_->setFixedHeight(40);
    account_->setMinimumWidth(64);
    account_->setFont(Theme::font(1.0, QFont::DemiBold));
    account_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; "
                                           "border: none; border-radius: 20px; padding: 0 12px; }"
                                           "QPushButton:hover { background: rgba(244,67,54,30); }")
                                .arg(Theme::kPrimary.name()));
    connect(account_, &QPushButton::clicked, this, &TitleGeneral::toggleAccountMenu);
    row->addWidget(account_);
    // Needs `account_` with its font set, because the name is measured with it.
    redraw();
}

TitleGeneral::~TitleGeneral()
{
    // The menu is a child of the page or window, so deleting the bar would not take it along.
    if (menu_)
        menu_->deleteLater();
}

void TitleGeneral::styleTab(QPushButton *tab, bool marked)
{
    // Kept as a property so that isTabMarked() can read the state back from the button.
    tab->setProperty("marked", marked);
    // The current page's tab is a plain red text button; the others are filled with the
    // dark theme's primary-colour setting.
    const QColor label = marked ? Theme::kPrimary : Theme::kText;
    // "tab2" gives 2, the row in the table. One digit is read, so this works for up to ten tabs.
    tab->setIcon(
        Icons::icon(QString::fromLatin1(kTabs[tab->objectName().back().digitValue()].icon), label));
    tab->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                       "border-radius: 20px; padding: 0 18px 0 14px; }"
                       "QPushButton:hover { background: %3; }")
            .arg(marked ? QStringLiteral("transparent") : Theme::kDarkPrimarySetting.name(),
                 label.name(),
                 marked ? QStringLiteral("rgba(244,67,54,30)")
                        : Theme::kDarkPrimarySetting.lighter(160).name()));
}

bool TitleGeneral::isTabMarked(int index) const
{
    return tabs_[index]->property("marked").toBool();
}

void TitleGeneral::showOffline()
{
    // Two separate conditions show the mark. When both hold, the tooltip speaks of the unreachable
    // service.
    const bool unreachable = ui_.gateway().offline();
    const bool stale = ui_.catalogue().offline();
    offline_->setVisible(unreachable || stale);
    offline_->setToolTip(unreachable ? tr("The service cannot be reached. Refresh tries again.")
                                     : tr("The lists shown are from when the service could "
                                          "not be reached. Refresh loads them again."));
}

void TitleGeneral::redraw()
{
    const QString name = ui_.access().username().value_or(QString()).toUpper();
    // "&" would mark a shortcut letter; a name shows as it is, a long one elided with "…".
    const QString shown =
        account_->fontMetrics().elidedText(name, Qt::ElideRight, kAccountNameWidth);
    // Doubled after eliding: "A&B" becomes "A&&B" and is drawn as "A&B". Doubling first would
    // measure the extra characters and could cut a pair in two.
    account_->setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Without a user name the button still shows something to press.
    account_->setIcon(name.isEmpty() ? Icons::icon(QStringLiteral("person"), Theme::kPrimary)
                                     : QIcon());
    account_->setToolTip(name.isEmpty() ? tr("Account") : name.toHtmlEscaped());
    if (menu_)
        menu_->setUserName(name);
}

void TitleGeneral::followPageBelow()
{
    // Remembered because the bar may not be in a navigator yet; showEvent() then tries again.
    follow_ = true;
    markPageBelow();
}

void TitleGeneral::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Navigator::push() lists an entry before showing it, so the pages below can be found by now.
    // Coming back into view also marks the tab afresh.
    if (follow_)
        markPageBelow();
}

void TitleGeneral::markPageBelow()
{
    const Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    const QStringList below = nav->namesBelow(this);
    // Goes from the nearest entry downwards, and names that are no tab's route are passed over.
    // With /mysetups, /onlinesetups and a dialog below, the Marketplace tab is marked. If nothing
    // matches, the marks stay as they are.
    for (auto name = below.crbegin(); name != below.crend(); ++name) {
        for (const Tab &tab : kTabs) {
            if (*name != QLatin1String(tab.route))
                continue;
            currentPage_ = tab.page;
            for (int i = 0; i < 3; ++i)
                styleTab(tabs_[i], kTabs[i].page == currentPage_);
            return;
        }
    }
}

void TitleGeneral::openTab(int index)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    const Tab &tab = kTabs[index];
    const QString route = QString::fromLatin1(tab.route);
    // On a bar that follows the page below, the marked tab leads back to that page. On other bars
    // a click on the marked tab opens nothing.
    if (follow_ && tab.page == currentPage_) {
        // Back to the page the user came from; opened by name alone, there is none below.
        if (!nav->backTo(this, route))
            nav->open(route);
    } else if (tab.page != currentPage_) {
        nav->open(route);
    }
    // Also reached when the tab was already the current one, so the warning can come up again.
    // Going back may have closed this bar's page, but its deletion waits for the event loop, so
    // the members are still valid here.
    if (tab.page == VP::MoTec)
        motecWarningGate(ui_, nav);
}

void TitleGeneral::motecWarningGate(UiState &ui, Navigator *nav)
{
    SettingsHandler &settings = ui.settings();
    // Before the settings are loaded it is not known whether the terms were agreed to, so nothing
    // is asked.
    if (!settings.loaded)
        return;
    if (settings.getSetting(QStringLiteral("motec_terms_agreed")).getValue().toBool())
        return;
    // Not dismissible, so neither Esc nor a tap outside closes it.
    nav->showDialog(
        new MotecWarning(ui),
        {.name = QStringLiteral("motec-warning"), .size = QSize(700, 300), .dismissible = false});
}

QCoro::Task<void> TitleGeneral::refresh()
{
    // The bar can be deleted while the reload is awaited; after that no member may be touched
    // without this check.
    QPointer<TitleGeneral> self(this);
    // The bar of the screen, which every page follows.
    co_await ui_.actions().reload(ui_.actions().host(this));
    if (!self)
        co_return;
    redraw();
    emit refreshed();
}

AccountMenu *TitleGeneral::accountMenu() const
{
    // A hidden menu is kept for the next click but counts as none here.
    return menu_ && menu_->isVisible() ? menu_.data() : nullptr;
}

void TitleGeneral::toggleAccountMenu()
{
    if (menu_ && menu_->isVisible()) {
        menu_->hide();
        return;
    }
    Navigator *nav = Navigator::of(this);
    // With the page's entry as its parent, the menu can lie over the whole page and not just the
    // bar.
    QWidget *page = nav ? nav->entryOf(this) : window();
    if (!menu_) {
        const QPointer<TitleGeneral> self(this);
        menu_ = new AccountMenu({.openSettings =
                                     [self] {
                                         if (!self)
                                             return;
                                         const auto &show = self->ui_.showSettings;
                                         if (!show)
                                             return;
                                         // Copied, so that it can still run if the bar has gone by
                                         // the time the settings close.
                                         auto onClosed = self->onSettingsClosed_;
                                         show(self, [onClosed] {
                                             if (onClosed)
                                                 onClosed();
                                         });
                                     },
                                 .openFriends =
                                     [self] {
                                         // Over the menu's page.
                                         if (self && self->menu_)
                                             FriendsWindow::openDialog(self->ui_, self->menu_);
                                     },
                                 .logout =
                                     [self] {
                                         if (!self)
                                             return;
                                         self->ui_.access().logout();
                                         // If the bar went away during the logout, `self` is null
                                         // and Navigator::of() returns null for it, so this is
                                         // skipped.
                                         if (auto *n = Navigator::of(self)) {
                                             n->dropSnackBars();
                                             n->replace(QStringLiteral("/login"));
                                         }
                                     }},
                                page);
        menu_->setAnchor(account_);
    }
    // Set on each opening, in full; only the button shows the name elided.
    menu_->setUserName(ui_.access().username().value_or(QString()).toUpper());
    menu_->showInCorner();
}
