// The ways back from a page opened over another (examine, compare): a "Back" control, Esc
// and Alt+Left while the keyboard is in the page, and the mouse's back button over it. Each
// closes the page, unless a dialog stands over it.
#pragma once

#include <QObject>
#include <QPointer>

class QToolButton;
class QWidget;

class BackPaths : public QObject {
    Q_OBJECT
public:
    // Takes the keys and the mouse's back button for `page`; lives as long as it.
    explicit BackPaths(QWidget *page);

    // A "Back" control that closes `page`, to be placed on it.
    QToolButton *makeButton();
    // Closes the page when it is the top-most entry of its navigator.
    void goBack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isBackPress(QObject *watched, QEvent *event) const;

    QPointer<QWidget> page_;
};
