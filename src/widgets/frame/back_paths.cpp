#include "back_paths.h"

#include "navigator.h"
#include "theme.h"
#include "widgets/controls/icons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolButton>
#include <QTransform>

BackPaths::BackPaths(QWidget *page) : QObject(page), page_(page)
{
    for (const QKeySequence &keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left),
          QKeySequence(Qt::Key_Back)}) {
        auto *shortcut = new QShortcut(keys, page);
        // Only while the keyboard is in the page: a dialog over it keeps its Esc.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &BackPaths::goBack);
    }
    // The mouse's back button goes to the widget under the pointer, which may take it
    // without passing it up: watched for the whole program, acted on over this page.
    qApp->installEventFilter(this);
}

QToolButton *BackPaths::makeButton()
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("back"));
    button->setText(QStringLiteral("Back"));
    button->setToolTip(QStringLiteral("Back to the page before (Esc)"));
    button->setIcon(QIcon(Icons::pixmap(QStringLiteral("chevron_right"), Theme::kText, 24)
                              .transformed(QTransform().scale(-1, 1))));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QToolButton::clicked, this, &BackPaths::goBack);
    return button;
}

void BackPaths::goBack()
{
    Navigator *nav = page_ ? Navigator::of(page_) : nullptr;
    if (nav && nav->top() == page_)
        nav->closeEntryOf(page_);
}

bool BackPaths::isBackPress(QObject *watched, QEvent *event) const
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease &&
        event->type() != QEvent::MouseButtonDblClick)
        return false;
    if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton || !page_ ||
        !page_->isVisible() || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    return widget == page_ || page_->isAncestorOf(widget);
}

bool BackPaths::eventFilter(QObject *watched, QEvent *event)
{
    if (!isBackPress(watched, event))
        return false;
    // Goes back once the button is let go; the press is taken so nothing else acts on it.
    if (event->type() == QEvent::MouseButtonRelease)
        goBack();
    return true;
}
