// One running program per user (and data folder). The first start listens on a local socket
// that only its user can reach; a later start finds it there, asks it to bring its window to
// the front, and ends.
// The socket lives and goes with the process that listens (a crash included): a socket file a
// crash left behind answers nobody and is taken over, so nothing waits to be cleaned up.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class InstanceGuard : public QObject {
    Q_OBJECT
public:
    // `name`: the socket's name; defaultName() in the program.
    explicit InstanceGuard(const QString &name = defaultName(), QObject *parent = nullptr);

    // Another start of the program runs and has been asked to come to the front.
    bool anotherIsRunning() const { return another_; }
    // This start listens: no other runs, and a later one will find this one.
    bool isTheOnlyOne() const;

    // The socket name of the user and the program's data folder: in the user's private
    // runtime folder, or on Windows a pipe named after both.
    static QString defaultName();

signals:
    // A later start asked this one to bring its window to the front.
    void raiseRequested();

private:
    bool askRunningOne(const QString &name);
    void listen(const QString &name);

    QLocalServer *server_ = nullptr;
    bool another_ = false;
};
