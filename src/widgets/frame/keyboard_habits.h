// What the keyboard does the same way everywhere in the program, installed once on the
// application: Enter (and Return) presses the focused button or opens the focused menu, as
// Space does; and the control the keyboard is on wears a ring, so that focus can always be
// seen. A focus that came from a mouse click wears none (the pointer shows where it is), nor
// one the program gave while the mouse is in use; a control that draws its own ring says so
// with the property kOwnFocusRing.
#pragma once

#include <QObject>
#include <QPointer>
#include <Qt>

class QApplication;
class QFocusFrame;
class QWidget;

class KeyboardHabits : public QObject {
    Q_OBJECT
public:
    // Installs the habits on `app` once; later calls do nothing.
    static void install(QApplication &app);
    // The installed habits, or null.
    static KeyboardHabits *instance();

    // The control that wears the ring now, or null.
    QWidget *ringedWidget() const;
    // Whether the user is working with the keyboard: since the last key that moves or
    // presses, with no mouse press after it. A focus the program gives (a page opening)
    // wears the ring only then.
    bool keyboardMode() const { return keyboardMode_; }
    // Whether a focus that came for `reason` wears the ring.
    static bool showsRing(Qt::FocusReason reason);

    // A widget property: true on a control that draws its own focus ring.
    static constexpr const char *kOwnFocusRing = "ownFocusRing";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyboardHabits(QObject *parent);
    bool pressFocused(QWidget *widget);
    void ring(QWidget *widget);

    QPointer<QFocusFrame> frame_;
    bool keyboardMode_ = false;
};
