// The friends window: on the left every friend relation with its state and the answers it
// allows (accept, decline, remove); on the right the actions: reload the list, send a
// friend request, and the sharing-options area. It opens as a dialog from the account menu.
#pragma once

#include "domain/friend.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class UiState;

class FriendsWindow : public QWidget {
    Q_OBJECT
public:
    explicit FriendsWindow(UiState &ui, QWidget *parent = nullptr);

    // Opens the friends dialog over the page that holds `where`. Returns its window, or
    // null when `where` is on no navigator.
    static FriendsWindow *openDialog(UiState &ui, QWidget *where);

    // The add form is open.
    bool addView() const { return addView_; }
    // The sharing-options area is shown.
    bool sharingView() const { return sharingView_; }
    // The answer of the last refused request; kept until a new answer replaces it.
    QString requestMessage() const { return requestMessage_; }
    // The line about the last change or reload that did not go through, or "".
    QString notice() const;

    // The list's entries, one per relation, in list order.
    QList<QWidget *> entries() const;
    QLabel *noticeLabel() const { return notice_; }
    QPushButton *refreshEntry() const { return refresh_; }
    QPushButton *addEntry() const { return add_; }
    QLineEdit *nameField() const { return name_; }
    QPushButton *sendEntry() const { return send_; }
    QLabel *messageLabel() const { return message_; }
    QPushButton *sharingEntry() const { return sharing_; }
    QWidget *sharingArea() const { return sharingArea_; }

    // Reloads the list from the service and draws the window again.
    QCoro::Task<void> refresh();
    // Sends a friend request to `name` and draws the window again with the answer.
    QCoro::Task<void> sendRequest(QString name);
    // Sends the new status of a relation and draws the window again; a friend gained or
    // removed also reloads the marketplace list.
    QCoro::Task<void> change(Friend relation, Status status);

    // Reads the list again and shows the entries and actions of the current state.
    void redraw();

    static constexpr int kListWidth = 400;
    static constexpr int kIconSize = 40;

signals:
    // The window has been drawn again after an answer of the service (and the marketplace
    // list reloaded where a change asked for it).
    void answered();

private:
    QWidget *entryFor(const Friend &relation);
    QPushButton *actionEntry(const QString &text, const QString &icon);
    void styleActions();
    void setNotice(const QString &text);

    UiState &ui_;
    bool addView_ = false;
    bool sharingView_ = false;
    bool sending_ = false; // a friend request is on its way
    QString requestMessage_;
    // Relations whose change is on its way; their buttons wait for the answer.
    QList<qint64> changing_;

    QVBoxLayout *list_;
    QLabel *notice_;
    QLabel *empty_;
    QList<QWidget *> entries_;
    QPushButton *refresh_;
    QPushButton *add_;
    QLineEdit *name_;
    QPushButton *send_;
    QLabel *message_;
    QPushButton *sharing_;
    QWidget *sharingArea_;
};
