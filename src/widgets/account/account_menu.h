// The account menu: a card at the top right corner of the window with the user's name and
// the entries Settings, Friends and Logout. An entry does not hide the menu. Esc, the close button
// and a click on the page outside the menu hide it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

class AccountMenu : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openSettings;
        std::function<void()> openFriends;
        std::function<void()> logout;
    };

    // `page`: the page over which the menu stands.
    AccountMenu(Actions actions, QWidget *page);

    // The name in full; shown elided with "…" where it is too long, whole in the tooltip.
    void setUserName(const QString &name);
    QString userName() const { return userName_; }
    // A widget whose clicks are its own (the button that toggles the menu).
    void setAnchor(QWidget *anchor) { anchor_ = anchor; }
    // Places the menu at the top right corner of its page and shows it above everything
    // on the page.
    void showInCorner();

    QLabel *nameLabel() const { return name_; }
    QToolButton *closeButton() const { return close_; }
    QPushButton *settingsEntry() const { return settings_; }
    QPushButton *friendsEntry() const { return friends_; }
    QPushButton *logoutEntry() const { return logout_; }

    static constexpr int kWidth = 300;
    static constexpr int kHeight = 400;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *entry(const QString &text, const QString &icon, std::function<void()> action);
    void place();
    void elideName();
    // Whether an event for `target` happens on the menu's page (not in a dialog above it).
    bool onPage(QObject *target) const;

    QString userName_;
    QPointer<QWidget> anchor_;
    QLabel *name_;
    QToolButton *close_;
    QPushButton *settings_;
    QPushButton *friends_;
    QPushButton *logout_;
};
