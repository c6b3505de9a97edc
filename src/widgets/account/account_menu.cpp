/*
 * Shows a card in the top right corner of its page with the user's name and buttons that run the
 * actions handed in by the caller. One event filter serves two watches: on the page for as long as
 * the menu exists, to follow its width, and on the application only while the menu is shown, to
 * close it on Esc or on a press elsewhere on the page. The full name is kept apart from the label,
 * whose text is cut anew whenever the available width may have changed.
 */
#include "account_menu.h"

#include "widgets/controls/icons.h"
#include "widgets/frame/theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int kCardMargin = Theme::kCardMargin;

} // namespace

AccountMenu::AccountMenu(Actions actions, QWidget *page) : QWidget(page)
{
    setObjectName(QStringLiteral("accountMenu"));
    setFixedSize(kWidth, kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kCardMargin + 12, kCardMargin + 8, kCardMargin + 8,
                               kCardMargin + 12);
    column->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *person = new QLabel;
    person->setPixmap(Icons::pixmap(QStringLiteral("person"), Theme::kText, 30,
                                    page ? page->devicePixelRatioF() : 1.0));
    header->addWidget(person);
    name_ = new QLabel;
    name_->setObjectName(QStringLiteral("userName"));
    // Plain text, so that a name containing markup is shown as it was typed.
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(Theme::font(1.5, QFont::DemiBold));
    name_->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::kPrimary.name()));
    name_->setMinimumWidth(0);
    // With its size hint ignored, a long name cannot widen the row and push the close button out;
    // elideName() cuts the text to the width that is left.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(name_, 1);
    close_ = new QToolButton;
    close_->setObjectName(QStringLiteral("close"));
    close_->setToolTip(QStringLiteral("Close"));
    close_->setIcon(Icons::icon(QStringLiteral("close"), Theme::kText));
    close_->setIconSize(QSize(22, 22));
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QToolButton::clicked, this, &QWidget::hide);
    header->addWidget(close_);
    column->addLayout(header);

    auto *line = new QWidget;
    line->setFixedHeight(2);
    Theme::fillBackground(line, Theme::kPrimary);
    column->addSpacing(6);
    column->addWidget(line);
    column->addSpacing(6);

    settings_ =
        entry(QStringLiteral("Settings"), QStringLiteral("gear"), std::move(actions.openSettings));
    // The caller's action opens the friends window over the menu's page.
    friends_ =
        entry(QStringLiteral("Friends"), QStringLiteral("group"), std::move(actions.openFriends));
    logout_ = entry(QStringLiteral("Logout"), QStringLiteral("logout"), std::move(actions.logout));
    column->addWidget(settings_);
    column->addWidget(friends_);
    column->addStretch();
    column->addWidget(logout_);

    if (page)
        page->installEventFilter(this);
    // Hidden explicitly, as a child widget would otherwise appear together with its page.
    hide();
}

// The button has no parent until the constructor adds it to the layout. A click runs the action
// and nothing else, so the menu stays open unless the action hides it; an empty action does
// nothing.
QPushButton *AccountMenu::entry(const QString &text, const QString &icon,
                                std::function<void()> action)
{
    auto *button = new QPushButton(text);
    button->setObjectName(text.toLower());
    button->setIcon(Icons::icon(icon, Theme::kPrimary));
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(48);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; "
                                         "border: none; border-radius: 8px; text-align: left; "
                                         "padding: 0 12px; font-size: %2px; }"
                                         "QPushButton:hover { background: rgba(244,67,54,28); }")
                              .arg(Theme::kPrimary.name())
                              .arg(int(Theme::kTextSize * 1.15)));
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

void AccountMenu::setUserName(const QString &name)
{
    userName_ = name;
    name_->setToolTip(name.toHtmlEscaped());
    elideName();
}

void AccountMenu::elideName()
{
    // Lets a pending layout run first, or the width read below could be from before the change.
    if (layout())
        layout()->activate();
    // Cuts from the full userName_, never from the label's text, so a wider label gets letters
    // back. Without any width yet the full name is set, and a later resize or show cuts it.
    const int room = name_->contentsRect().width();
    name_->setText(room > 0 ? name_->fontMetrics().elidedText(userName_, Qt::ElideRight, room)
                            : userName_);
}

void AccountMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elideName();
}

void AccountMenu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    elideName();
    // Esc and a click beside the menu reach the application before any widget.
    qApp->installEventFilter(this);
}

void AccountMenu::hideEvent(QHideEvent *event)
{
    // Pairs with showEvent(): a hidden menu must not go on seeing every event of the application.
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

// True for the page and the widgets inside it. isAncestorOf() stops at window borders, so a dialog
// counts as off the page even when the page is its parent. Objects that are no widgets, such as
// the native window a press reaches first, give false.
bool AccountMenu::onPage(QObject *target) const
{
    auto *widget = qobject_cast<QWidget *>(target);
    QWidget *page = parentWidget();
    return widget && page && (widget == page || page->isAncestorOf(widget));
}

void AccountMenu::place()
{
    // The menu's right edge meets the page's: on a page 1000 wide, a menu 300 wide goes to x =
    // 700.
    if (auto *page = parentWidget())
        move(page->width() - width(), 0);
}

void AccountMenu::showInCorner()
{
    // Placed before it is shown, so that it does not appear at an old position first, and raised
    // above siblings created later.
    place();
    show();
    raise();
}

// While the menu is shown, an event for the page arrives here twice, through the application's
// filter and the page's own. That does no harm: placing again changes nothing, and after a hide
// the second pass ends at the visibility check.
bool AccountMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (!isVisible())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Only while the keyboard is on the menu's page: a dialog above takes its own Esc.
        QWidget *focus = QApplication::focusWidget();
        // No focus at all counts as being on the page. The key is consumed, so that one Esc closes
        // the menu and does nothing else.
        if (!focus || onPage(focus)) {
            hide();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress && onPage(watched)) {
        auto *widget = static_cast<QWidget *>(watched);
        const bool inMenu = widget == this || isAncestorOf(widget);
        // A press on the anchor leaves the menu open: if it hid here, a click handler that toggles
        // the menu would find it closed and open it again.
        const bool onAnchor = anchor_ && (widget == anchor_ || anchor_->isAncestorOf(widget));
        if (!inMenu && !onAnchor)
            hide(); // the click goes on to what it landed on
    }
    return QWidget::eventFilter(watched, event);
}

void AccountMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Theme::paintCard(p, rect());
}
