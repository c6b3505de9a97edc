/*
 * Builds the navigation bar at the top of a page: the tabs, the offline mark, the refresh button
 * and the account button with its menu. The tab table ties each button to its page and route, and
 * a tab's index in it links the click handler, the object name and the icon. A refresh runs as a
 * coroutine that reloads the data, then redraws the account button and emits refreshed(). The
 * account menu is built on first use and afterwards only hidden and shown, so its callbacks must
 * cope with a bar that has gone.
 */
#include "title_general.h"

#include "general/debug_log.h"
#include "general/start_chain.h"
#include "icons.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/settings_handler.h"
#include "navigator.h"
#include "other/account_menu.h"
#include "other/motec_warning.h"
#include "snack_bar.h"
#include "theme.h"
#include "ui_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

struct Tab {
    const char *label;
    const char *icon;
    VP page;
    const char *route;
};

// The order is that of the buttons, and a position here is the index that openTab() and
// isTabMarked() take.
const Tab kTabs[3] = {
    {"My Setups", "cloud", VP::MySetups, "/mysetups"},
    {"Marketplace", "shop", VP::OnlineSetups, "/onlinesetups"},
    {"MoTeC (beta)", "wrench", VP::MoTec, "/motec"},
};

// A small pill: a crossed-out cloud and "Offline".
QWidget *makeOfflineMark()
{
    auto *mark = new QWidget;
    mark->setObjectName(QStringLiteral("offlineMark"));
    mark->setToolTip(QStringLiteral("The service cannot be reached. Refresh tries again."));
    mark->setAttribute(Qt::WA_StyledBackground);
    // The selector names the pill, so its background and rounding don't pass on to the icon and
    // label inside.
    mark->setStyleSheet(QStringLiteral("#offlineMark { background: %1; border-radius: 14px; }")
                            .arg(Theme::kGrey800.name()));
    // Twice the corner radius of 14, which makes the ends half circles.
    mark->setFixedHeight(28);
    auto *row = new QHBoxLayout(mark);
    row->setContentsMargins(10, 0, 12, 0);
    row->setSpacing(6);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::icon(QStringLiteral("cloud_off"), Theme::kGrey).pixmap(18, 18));
    row->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("Offline"));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::kGrey.name()));
    text->setFont(Theme::font(0.9, QFont::DemiBold));
    row->addWidget(text);
    return mark;
}

} // namespace

TitleGeneral::TitleGeneral(VP currentPage, std::function<void()> onSettingsClosed, QWidget *parent)
    : QWidget(parent), currentPage_(currentPage), onSettingsClosed_(std::move(onSettingsClosed))
{
    setObjectName(QStringLiteral("navigationBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    for (int i = 0; i < 3; ++i) {
        auto *tab = new QPushButton(QString::fromLatin1(kTabs[i].label));
        // Must be set before styleTab() runs, which reads the tab's index from this name.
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
    // The bar can also be built without an application state; the mark then stays hidden.
    // Otherwise the gateway's present state is read once, and its signal keeps the mark up to date
    // from then on.
    if (AppState::exists()) {
        NetworkGateway &gateway = AppState::current().gateway();
        offline_->setVisible(gateway.offline());
        connect(&gateway, &NetworkGateway::offlineChanged, offline_, &QWidget::setVisible);
    } else {
        offline_->hide();
    }

    refresh_ = new QToolButton;
    refresh_->setObjectName(QStringLiteral("refresh"));
    refresh_->setToolTip(QStringLiteral("Refresh"));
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
    // Comes last because it fills in the account button, which must exist by then.
    redraw();
}

TitleGeneral::~TitleGeneral()
{
    // The menu was handed the page, not this bar, as its parent, so the bar has to remove it.
    // Deleting it later lets a menu that is still inside one of its callbacks, such as a logout
    // that replaces the page, return first.
    if (menu_)
        menu_->deleteLater();
}

void TitleGeneral::styleTab(QPushButton *tab, bool marked)
{
    tab->setProperty("marked", marked);
    // The current page's tab is a plain red text button; the others are filled with the
    // dark theme's primary-colour setting.
    const QColor label = marked ? Theme::kPrimary : Theme::kText;
    // The last character of the object name is the index: "tab2" gives kTabs[2]. A name that
    // doesn't end in a digit would give -1, so this takes only buttons named by the constructor.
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
    // Reads back what styleTab() stored on the button.
    return tabs_[index]->property("marked").toBool();
}

void TitleGeneral::redraw()
{
    // No user name is treated as an empty one, which the lines below turn into the person icon and
    // a general tooltip.
    const QString name = AccessHandler::username().value_or(QString()).toUpper();
    // "&" would mark a shortcut letter; a name shows as it is, a long one elided with "…".
    const QString shown =
        account_->fontMetrics().elidedText(name, Qt::ElideRight, kAccountNameWidth);
    // Doubled only after eliding: the width is then measured on the name as it shows, and the cut
    // can't split a pair. "A&B" is set as "A&&B" and appears as "A&B".
    account_->setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Without a user name the button still shows something to press.
    account_->setIcon(name.isEmpty() ? Icons::icon(QStringLiteral("person"), Theme::kPrimary)
                                     : QIcon());
    account_->setToolTip(name.isEmpty() ? QStringLiteral("Account") : name.toHtmlEscaped());
    // A menu built earlier keeps its own copy of the name on display, so it is updated too.
    if (menu_)
        menu_->setUserName(name);
}

void TitleGeneral::openTab(int index)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    const Tab &tab = kTabs[index];
    // A press on the current page's tab doesn't open the page a second time.
    if (tab.page != currentPage_)
        nav->open(QString::fromLatin1(tab.route));
    // Asked on each press of this tab, also when its page is already open, until the terms are
    // agreed. The page is opened first, so the dialog comes after it.
    if (tab.page == VP::MoTec)
        motecWarningGate(nav);
}

void TitleGeneral::motecWarningGate(Navigator *nav)
{
    SettingsHandler &settings = AppState::current().settings();
    // Until the settings are loaded it isn't known whether the user agreed, so nothing is asked; a
    // later press of the tab checks again.
    if (!settings.loaded)
        return;
    if (settings.getSetting(QStringLiteral("motec_terms_agreed")).getValue().toBool())
        return;
    nav->showDialog(
        new MotecWarning,
        {.name = QStringLiteral("motec-warning"), .size = QSize(700, 300), .dismissible = false});
}

QCoro::Task<void> TitleGeneral::refresh()
{
    // The page, and this bar with it, can be closed while the reload is awaited. These pointers
    // turn null then, whereas a plain "this" would dangle.
    QPointer<TitleGeneral> self(this);
    QPointer<Navigator> nav = Navigator::of(this);
    try {
        // A named value: g++ 12 destroys a braced temporary argument of a coroutine twice.
        DataHandler::InitOptions options{.showRefreshing = Navigator::refreshingOn(nav)};
        co_await DataHandler::init(std::move(options));
    } catch (const std::exception &e) {
        // The error ends here. A failed reload still redraws the bar and emits refreshed(), so
        // that signal tells that the reload is over, not that it succeeded.
        dlog(QStringLiteral("the reload ended with an error: %1").arg(e.what()));
    }
    // No member may be touched after the wait before this check.
    if (!self)
        co_return;
    redraw();
    emit refreshed();
}

AccountMenu *TitleGeneral::accountMenu() const
{
    // A hidden menu still exists but is reported as null, so callers get it only while it is open.
    return menu_ && menu_->isVisible() ? menu_.data() : nullptr;
}

void TitleGeneral::toggleAccountMenu()
{
    if (menu_ && menu_->isVisible()) {
        // Only hidden, so the next press can show the same menu again.
        menu_->hide();
        return;
    }
    Navigator *nav = Navigator::of(this);
    // The menu lives on the navigator's entry for this page, or on the window when there is no
    // navigator, and so isn't confined to the bar's own area.
    QWidget *page = nav ? nav->entryOf(this) : window();
    if (!menu_) {
        // The callbacks hold this guarded pointer instead of "this", since the menu is deleted
        // later than the bar and could still call them in between.
        const QPointer<TitleGeneral> self(this);
        menu_ = new AccountMenu({.openSettings =
                                     [self] {
                                         if (!self || !UiState::exists())
                                             return;
                                         const auto &show = UiState::current().showSettings;
                                         if (!show)
                                             return;
                                         // Copied out of the bar, so it can still run if the bar
                                         // is gone when the settings close.
                                         auto onClosed = self->onSettingsClosed_;
                                         show(self, [onClosed] {
                                             if (onClosed)
                                                 onClosed();
                                         });
                                     },
                                 .openFriends = [] {},
                                 .logout =
                                     [self] {
                                         if (!self)
                                             return;
                                         // The logout comes before the change to the login page,
                                         // which takes this page's place.
                                         AccessHandler().logout();
                                         if (auto *n = Navigator::of(self))
                                             n->replace(QStringLiteral("/login"));
                                     }},
                                page);
        menu_->setAnchor(account_);
    }
    // Read again at each opening, since the user may have changed since the menu was built.
    menu_->setUserName(AccessHandler::username().value_or(QString()).toUpper());
    menu_->showInCorner();
}
