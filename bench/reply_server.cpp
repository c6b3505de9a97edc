// Answers every POST with a fixed body read from a folder, so that a benchmark can drive
// the client against large service replies without building them on the service. It runs
// as a process of its own, which keeps its memory and its work out of the client's figures.
//
// usage: bench_reply_server FOLDER
//   The reply to a request for /a/b.php is the file FOLDER/a/b.php; a path without a file
//   gets status 404. Listens on 127.0.0.1 at a free port and prints "http://127.0.0.1:PORT"
//   on its first line of standard output once it accepts connections. Ends when the
//   process that started it has ended.
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

// Request paths (as sent, beginning with "/") to reply bodies.
QHash<QByteArray, QByteArray> readReplies(const QString &folder)
{
    QHash<QByteArray, QByteArray> replies;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            replies.insert(file.mid(folder.size()).toUtf8(), f.readAll());
    }
    return replies;
}

class ReplyServer : public QObject {
public:
    explicit ReplyServer(QHash<QByteArray, QByteArray> replies) : replies_(std::move(replies))
    {
        connect(&server_, &QTcpServer::newConnection, this, &ReplyServer::onConnection);
    }

    bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return server_.serverPort(); }

private:
    void onConnection()
    {
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QObject::destroyed, this, [this, socket] { pending_.remove(socket); });
        }
    }

    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = pending_[socket];
        buffer += socket->readAll();
        const auto headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QByteArray path = lines.value(0).trimmed().split(' ').value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const auto colon = lines[i].indexOf(':');
            if (colon > 0 && lines[i].left(colon).trimmed().toLower() == "content-length")
                length = lines[i].mid(colon + 1).trimmed().toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + length)
            return; // the form is still arriving
        pending_.remove(socket);

        const auto reply = replies_.constFind(path);
        const bool found = reply != replies_.constEnd();
        const QByteArray body = found ? *reply : QByteArray();
        socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                      QByteArray("Content-Type: application/json; charset=utf-8\r\n") +
                      "Content-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n");
        socket->write(body);
        socket->disconnectFromHost(); // after the buffered bytes have gone out
    }

    QTcpServer server_;
    QHash<QByteArray, QByteArray> replies_;
    QHash<QTcpSocket *, QByteArray> pending_;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_reply_server FOLDER\n");
        return 2;
    }
    QString folder = QString::fromLocal8Bit(argv[1]);
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    ReplyServer server(readReplies(folder));
    if (!server.listen()) {
        std::fprintf(stderr, "bench_reply_server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("http://127.0.0.1:%u\n", unsigned(server.port()));
    std::fflush(stdout);
    const pid_t parent = getppid();
    QTimer orphaned;
    QObject::connect(&orphaned, &QTimer::timeout, [parent] {
        if (getppid() != parent)
            QCoreApplication::quit();
    });
    orphaned.start(1000);
    return app.exec();
}
