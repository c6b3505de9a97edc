#include "instance_guard.h"

#include "general/debug_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

const QByteArray kRaise = QByteArrayLiteral("raise\n");
// How long a later start waits for the running one to take its request.
constexpr int kAnswerMs = 2000;

} // namespace

InstanceGuard::InstanceGuard(const QString &name, QObject *parent) : QObject(parent)
{
    if (askRunningOne(name)) {
        another_ = true;
        return;
    }
    listen(name);
}

bool InstanceGuard::isTheOnlyOne() const
{
    return server_ && server_->isListening();
}

QString InstanceGuard::defaultName()
{
    // What one program guards is its data folder (the log, the token, the kept setups);
    // a home folder of its own (a demo's, a test's) has its own and runs beside it.
    const QByteArray data =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).toUtf8();
#ifdef _WIN32
    // Pipes share one namespace on the machine: the user's name keeps them apart, and the
    // pipe admits its user alone (UserAccessOption).
    const QByteArray user = qEnvironmentVariable("USERDOMAIN").toUtf8() + '\\' +
                            qEnvironmentVariable("USERNAME").toUtf8();
    return QStringLiteral("Tuneshelf-") +
           QString::fromLatin1(
               QCryptographicHash::hash(user + '\n' + data, QCryptographicHash::Sha256)
                   .toHex()
                   .left(24));
#else
    // In a folder that belongs to the user and that nobody else can enter.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/tuneshelf-%1.socket")
               .arg(QString::fromLatin1(
                   QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(16)));
#endif
}

bool InstanceGuard::askRunningOne(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kAnswerMs))
        return false;
#ifdef _WIN32
    // The running program may take the foreground only when the start the user just made
    // lets it.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    socket.write(kRaise);
    socket.waitForBytesWritten(kAnswerMs);
    // The running one closes the connection once it has read the request.
    socket.waitForDisconnected(kAnswerMs);
    return true;
}

void InstanceGuard::listen(const QString &name)
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // A socket file left by a program that ended without removing it (a crash): nobody
        // answered on it above, so it is taken over.
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) {
            dlog(QStringLiteral("could not make sure this is the only running Tuneshelf: %1")
                     .arg(server_->errorString()));
            return;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->bytesAvailable() < kRaise.size())
                    return;
                const bool raise = peer->read(kRaise.size()) == kRaise;
                peer->disconnectFromServer();
                if (raise)
                    emit raiseRequested();
            });
        }
    });
}
