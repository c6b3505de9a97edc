/*
 * Watches the events of the whole application through one filter, to make Enter press the focused
 * control and to move a single focus ring around. Key and mouse presses set whether the keyboard
 * is in use; focus events then combine that with the reason for the focus to decide who wears the
 * ring. The ring is one frame, made at first need and handed from control to control.
 */
#include "keyboard_habits.h"

#include "theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

namespace {

// The ring: a rounded line just outside the control.
class FocusRing : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the whole
        // stroke inside the frame.
        p.setPen(QPen(Theme::kFocusRing, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
};

KeyboardHabits *g_instance = nullptr;

} // namespace

KeyboardHabits::KeyboardHabits(QObject *parent) : QObject(parent) {}

void KeyboardHabits::install(QApplication &app)
{
    if (g_instance)
        return;
    g_instance = new KeyboardHabits(&app);
    app.installEventFilter(g_instance);
    // The application owns the instance; clearing the pointer makes instance() return null once it
    // is gone.
    QObject::connect(g_instance, &QObject::destroyed, [] { g_instance = nullptr; });
}

KeyboardHabits *KeyboardHabits::instance()
{
    return g_instance;
}

QWidget *KeyboardHabits::ringedWidget() const
{
    return frame_ && frame_->isVisible() ? frame_->widget() : nullptr;
}

bool KeyboardHabits::showsRing(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    // The reason setFocus() uses by default, so it says nothing of the user; the last key or mouse
    // press decides.
    case Qt::OtherFocusReason:
        return g_instance && g_instance->keyboardMode();
    default:
        return false;
    }
}

bool KeyboardHabits::pressFocused(QWidget *widget)
{
    if (!widget->isEnabled() || !widget->isVisible())
        return false;
    // Has to come before the general button case: a QToolButton is also a QAbstractButton, and
    // would be clicked instead of opening its menu.
    if (auto *tool = qobject_cast<QToolButton *>(widget);
        tool && tool->menu() && tool->popupMode() == QToolButton::InstantPopup) {
        tool->showMenu();
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->animateClick();
        return true;
    }
    // An editable box is left out, so Enter still reaches its text field.
    if (auto *box = qobject_cast<QComboBox *>(widget); box && !box->isEditable()) {
        box->showPopup();
        return true;
    }
    return false;
}

void KeyboardHabits::ring(QWidget *widget)
{
    if (!widget) {
        if (frame_)
            frame_->setWidget(nullptr);
        return;
    }
    // The frame is reparented to follow the control it surrounds and can be destroyed along with
    // that control's parent. The guarded pointer is then null and a new frame is made.
    if (!frame_)
        frame_ = new FocusRing;
    frame_->setWidget(widget);
    frame_->show();
}

bool KeyboardHabits::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        keyboardMode_ = false;
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            keyboardMode_ = true;
            break;
        // Other keys, such as letters, leave the mode as it was.
        default:
            break;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        // The keypad's Enter carries a modifier of its own, which is masked out; with Shift, Ctrl
        // or Alt the key passes through. Auto-repeat is skipped so that holding Enter presses
        // once. The filter also sees the key at objects without the focus, hence hasFocus().
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && widget &&
            widget->hasFocus() && !key->isAutoRepeat() && pressFocused(widget))
            return true;
        break;
    }
    case QEvent::FocusIn: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !widget->isWidgetType() || widget->isWindow())
            break;
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A menu or a window coming back leaves the ring as it was.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) {
            if (frame_ && frame_->widget() != widget)
                ring(nullptr);
            break;
        }
        const bool wears = showsRing(reason) && !widget->property(kOwnFocusRing).toBool() &&
                           (widget->focusPolicy() & Qt::TabFocus);
        // A focus that earns no ring also takes it from the previous wearer.
        ring(wears ? widget : nullptr);
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Keeps the ring when a menu opens or the window is deactivated, matching the same two
        // reasons under FocusIn.
        if (frame_ && frame_->widget() == watched && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason)
            ring(nullptr);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
