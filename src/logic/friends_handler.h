// The friends list: loads the user's friend relations, sends friend requests and changes
// the status of a relation. Holds the lists of the last load; says when they changed.
#pragma once

#include "domain/friend.h"
#include "general/result.h"

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

class AccessHandler;
class AppContext;

class FriendsHandler : public QObject {
    Q_OBJECT
public:
    FriendsHandler(AppContext &context, AccessHandler &access);

    // Reloads `friends` and `friendsAccepted` from the service.
    QCoro::Task<void> init();
    // Sends a friend request; "" when the service stored it, else the text to show.
    QCoro::Task<QString> addFriend(QString name);
    // Sends the new status of a relation, then reloads.
    QCoro::Task<void> changeStatus(Friend relation, Status status);

    const QList<Friend> &friends() const { return friends_; }
    const QList<Friend> &friendsAccepted() const { return friendsAccepted_; }
    // A load has finished at least once since the session began.
    bool friendsLoaded() const { return friendsLoaded_; }
    // The lists are not what the service holds: the last load could not ask it or got no
    // usable answer, so the next look at them loads them again.
    bool needsReload() const { return !friendsLoaded_ || lastLoadFailed_; }
    // How many loads have ended with the service's own lists, this session or before.
    quint64 goodLoads() const { return goodLoads_; }
    // Forgets the lists of the session that ended.
    void forget();

    static inline const QString kRequestYourself =
        QStringLiteral(QT_TRANSLATE_NOOP("FriendsHandler", "You cannot request yourself."));
    static inline const QString kAlreadyRequested =
        QStringLiteral(QT_TRANSLATE_NOOP("FriendsHandler", "You've already requested this user."));
    static inline const QString kNotLoggedIn = QStringLiteral(
        QT_TRANSLATE_NOOP("FriendsHandler", "You are not logged in, so no request was sent."));
    static inline const QString kNotSent = QStringLiteral(QT_TRANSLATE_NOOP(
        "FriendsHandler", "The request could not be sent. Please try again later."));

signals:
    // The lists were loaded again (or forgotten).
    void changed();

private:
    AppContext &context_;
    AccessHandler &access_;
    QList<Friend> friends_;
    QList<Friend> friendsAccepted_;
    bool friendsLoaded_ = false;
    bool lastLoadFailed_ = false;
    quint64 goodLoads_ = 0;
};
