/*
 * Relays HTTP requests to an upstream service and holds back both directions by a fixed time. The
 * constructor starts a thread with a listening server on it, and each accepted client socket gets
 * a Link. A Link buffers bytes until a request is complete, waits, sends it over a new upstream
 * connection, collects the answer until that connection closes, waits again and writes it to the
 * client. Counts is shared with the caller's thread: the totals are atomic, while the epoch and
 * the timeline need its mutex.
 */
#include "delay_proxy.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <stdexcept>

namespace bench {

namespace {

// The clock the timeline is read on.
QElapsedTimer &timelineClock()
{
    // Started on first use and never restarted; a reset moves epochNs instead, so readings on both
    // threads stay comparable.
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock;
}

// The caller must hold the mutex, because epochNs is read here. Nanoseconds are cut to whole
// milliseconds: 2,999,999 gives 2.
qint64 sinceReset(const DelayProxy::Counts &counts)
{
    return (timelineClock().nsecsElapsed() - counts.epochNs) / 1000000;
}

// The head of an HTTP message without its Connection and Keep-Alive lines.
QByteArray withoutConnectionHeaders(const QByteArray &head)
{
    QByteArray out;
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
        if (name == "connection" || name == "keep-alive")
            continue;
        out += line + '\n';
    }
    out.chop(1);
    return out;
}

// One client connection: requests one at a time, each to the service on a new connection.
class Link : public QObject {
public:
    // The Link becomes a child of its client socket and is deleted with it. Pending delays and
    // upstream sockets hang on the Link, so they end with it too.
    Link(QTcpSocket *client, QString host, quint16 port, int oneWayMs,
         std::shared_ptr<DelayProxy::Counts> counts, int number)
        : client_(client), host_(std::move(host)), port_(port), oneWay_(oneWayMs),
          counts_(std::move(counts)), number_(number)
    {
        setParent(client);
        opened_.start();
        connect(client, &QTcpSocket::readyRead, this, [this] { onRequestBytes(); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

private:
    void onRequestBytes()
    {
        buffer_ += client_->readAll();
        // The new bytes are already in the buffer; the running exchange looks at them once its
        // answer is out.
        if (busy_)
            return;
        const auto headEnd = buffer_.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : buffer_.left(headEnd).split('\n')) {
            const auto colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n". A head of 120 bytes with Content-Length 30 needs
        // 154 bytes; without that header the body counts as empty.
        if (buffer_.size() < headEnd + 4 + length)
            return;
        const QByteArray head = withoutConnectionHeaders(buffer_.left(headEnd));
        const QByteArray body = buffer_.mid(headEnd + 4, length);
        buffer_.remove(0, headEnd + 4 + length);
        busy_ = true;
        ++counts_->requests;
        {
            const QMutexLocker lock(&counts_->mutex);
            // Stamped before the simulated delay, so the delay is part of the exchange's measured
            // time.
            current_ = {.connection = number_,
                        .path = head.split(' ').value(1),
                        .start = sinceReset(*counts_)};
        }
        // The first request waits for the handshake's round trip as well.
        const qint64 arrival =
            std::max<qint64>(oneWay_, first_ ? 3 * oneWay_ - opened_.elapsed() : oneWay_);
        first_ = false;
        // Asking the service to close is what lets forward() recognise the end of the answer.
        const QByteArray request = head + "\r\nConnection: close\r\n\r\n" + body;
        QTimer::singleShot(int(arrival), Qt::PreciseTimer, this,
                           [this, request] { forward(request); });
    }

    void forward(const QByteArray &request)
    {
        auto *upstream = new QTcpSocket(this);
        auto reply = std::make_shared<QByteArray>();
        connect(upstream, &QTcpSocket::connected, upstream,
                [upstream, request] { upstream->write(request); });
        connect(upstream, &QTcpSocket::readyRead, upstream,
                [upstream, reply] { *reply += upstream->readAll(); });
        connect(upstream, &QTcpSocket::disconnected, this, [this, upstream, reply] {
            *reply += upstream->readAll();
            upstream->deleteLater();
            const auto headEnd = reply->indexOf("\r\n\r\n");
            // Dropping the service's "Connection: close" keeps the client's connection usable. The
            // client must then find the answer's end from the remaining headers, such as
            // Content-Length. An answer without a complete head passes unchanged.
            const QByteArray answer =
                headEnd < 0 ? *reply
                            : withoutConnectionHeaders(reply->left(headEnd)) + reply->mid(headEnd);
            QTimer::singleShot(oneWay_, Qt::PreciseTimer, this, [this, answer] {
                counts_->bytesDown += answer.size();
                client_->write(answer);
                {
                    const QMutexLocker lock(&counts_->mutex);
                    current_.status = answer.split(' ').value(1).left(3).toInt();
                    current_.bytes = answer.size();
                    current_.end = sinceReset(*counts_);
                    counts_->timeline.append(current_);
                }
                // Released only after current_ is in the timeline, because the next request
                // overwrites current_.
                busy_ = false;
                if (!buffer_.isEmpty())
                    onRequestBytes();
            });
        });
        upstream->connectToHost(host_, port_);
    }

    QTcpSocket *client_;
    QString host_;
    quint16 port_;
    int oneWay_;
    std::shared_ptr<DelayProxy::Counts> counts_;
    QElapsedTimer opened_;
    QByteArray buffer_;
    bool busy_ = false;
    bool first_ = true;
    int number_;
    DelayProxy::Exchange current_;
};

} // namespace

DelayProxy::DelayProxy(const QString &upstreamUrl, int oneWayMs)
    : thread_(std::make_unique<QThread>())
{
    const QUrl upstream(upstreamUrl);
    thread_->start();
    QSemaphore ready;
    quint16 port = 0;
    auto counts = counts_;
    auto *server = new QTcpServer;
    server->moveToThread(thread_.get());
    // Runs on the new thread, since the server was moved there. It borrows the constructor's
    // locals, which is valid because the constructor waits on the semaphore until the release.
    QMetaObject::invokeMethod(server, [&, server] {
        if (server->listen(QHostAddress::LocalHost, 0))
            port = server->serverPort();
        // This handler outlives the constructor, so it takes copies, including a share in the
        // counts.
        QObject::connect(server, &QTcpServer::newConnection, server,
                         [server, upstream, oneWayMs, counts] {
                             while (QTcpSocket *client = server->nextPendingConnection()) {
                                 const int number = ++counts->connections;
                                 // The upstream URL has to spell out its port, as QUrl::port()
                                 // supplies no default for http.
                                 new Link(client, upstream.host(), quint16(upstream.port()),
                                          oneWayMs, counts, number);
                             }
                         });
        QObject::connect(thread_.get(), &QThread::finished, server, &QObject::deleteLater);
        ready.release();
    });
    ready.acquire();
    if (port == 0)
        throw std::runtime_error("the delaying proxy cannot listen");
    url_ = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Call it while no request is under way: a running exchange keeps a start measured from the old
// epoch and still joins the cleared list.
void DelayProxy::resetCounts()
{
    counts_->connections = 0;
    counts_->requests = 0;
    counts_->bytesDown = 0;
    const QMutexLocker lock(&counts_->mutex);
    counts_->epochNs = timelineClock().nsecsElapsed();
    counts_->timeline.clear();
}

QList<DelayProxy::Exchange> DelayProxy::timeline() const
{
    const QMutexLocker lock(&counts_->mutex);
    return counts_->timeline;
}

DelayProxy::~DelayProxy()
{
    // The thread must have ended before its QThread is destroyed; its finished signal also
    // disposes of the server with its sockets.
    thread_->quit();
    thread_->wait();
}

} // namespace bench
