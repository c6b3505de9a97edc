// The friends list: loads the user's friend relations, sends friend requests and changes
// the status of a relation. Holds no state of its own; the lists live in AppState::friends.
#pragma once

#include "domain/friend.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

class FriendsHandler {
public:
    // Reloads `friends` and `friendsAccepted` from the service.
    static QCoro::Task<void> init();
    // Sends a friend request; "" when the service stored it, else the text to show.
    static QCoro::Task<QString> addFriend(QString name);
    // Sends the new status of a relation, then reloads.
    static QCoro::Task<void> changeStatus(Friend relation, Status status);

    static QList<Friend> friends();
    static QList<Friend> friendsAccepted();
    static bool friendsLoaded();

    static inline const QString kRequestYourself = QStringLiteral("You cannot request yourself.");
    static inline const QString kAlreadyRequested =
        QStringLiteral("You've already requested this user.");
    static inline const QString kNotLoggedIn =
        QStringLiteral("You are not logged in, so no request was sent.");
    static inline const QString kNotSent =
        QStringLiteral("The request could not be sent. Please try again later.");
};
