// The account menu: a card at the top right corner of the window with the user's name and
// the entries Settings, Friends and Logout. An entry does not hide the menu. "Friends"
// opens the friends window over the menu's page.
#pragma once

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

    void setUserName(const QString &name);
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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *entry(const QString &text, const QString &icon, std::function<void()> action);
    void place();

    QLabel *name_;
    QToolButton *close_;
    QPushButton *settings_;
    QPushButton *friends_;
    QPushButton *logout_;
};
