/*
 * Speaks just enough HTTP to give a client prepared replies. onData() cuts complete requests out
 * of the bytes of a socket, records them and asks the responder for a Reply; answer() then writes
 * it, at once or from a timer, and trickle() goes on byte by byte. All of it runs on the caller's
 * event loop, so a test must keep that loop running while it waits for an answer.
 */
#include "test_http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <stdexcept>

namespace {

QString formComponent(QByteArray text)
{
    // The plus signs go first, because decoding may produce new ones: "a%2Bb+c" becomes "a+b c",
    // while the other order would give "a b c".
    return QUrl::fromPercentEncoding(text.replace('+', ' '));
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Other codes still go out with their number, e.g. "HTTP/1.1 418 Status".
        return "Status";
    }
}

} // namespace

QByteArray TestHttpServer::Request::header(const QByteArray &name) const
{
    // The stored names are in lower case already, so only the name asked for is converted. The
    // first of several equal headers wins, and an absent one gives an empty value.
    for (const auto &[key, value] : headers)
        if (key == name.toLower())
            return value;
    return {};
}

QList<std::pair<QString, QString>> TestHttpServer::Request::form() const
{
    QList<std::pair<QString, QString>> out;
    // Splitting an empty body would give one empty piece and so a field without a name.
    if (body.isEmpty())
        return out;
    for (const QByteArray &pair : body.split('&')) {
        // Only the first '=' separates: "a=b=c" gives the name "a" and the value "b=c".
        const auto eq = pair.indexOf('=');
        out.append({formComponent(pair.left(eq)),
                    formComponent(eq < 0 ? QByteArray() : pair.mid(eq + 1))});
    }
    return out;
}

TestHttpServer::Reply TestHttpServer::Reply::json(const QByteArray &body, int status)
{
    Reply r;
    r.body = body;
    r.status = status;
    return r;
}

TestHttpServer::Reply TestHttpServer::Reply::raw(const QByteArray &body,
                                                 const QByteArray &contentType, int status)
{
    Reply r;
    r.body = body;
    r.status = status;
    // Replaces the default header list, so the reply carries this content type and not a second
    // one.
    r.headers = {{"Content-Type", contentType}};
    return r;
}

TestHttpServer::Reply TestHttpServer::Reply::hang()
{
    Reply r;
    r.mode = Mode::Hang;
    return r;
}

TestHttpServer::Reply TestHttpServer::Reply::drop()
{
    Reply r;
    r.mode = Mode::Drop;
    r.body = R"([{"id": "1"}, {"id": "2"}])";
    return r;
}

TestHttpServer::Reply TestHttpServer::Reply::garbage()
{
    Reply r;
    r.mode = Mode::Garbage;
    static const char bytes[] = "\x16\x03\x01 no http here\r\n\r\n\x00\xff";
    // The text holds a zero byte, so the length comes from the array; the 1 taken off is the
    // closing zero of the literal.
    r.body = QByteArray(bytes, qsizetype(sizeof bytes - 1));
    return r;
}

TestHttpServer::Reply TestHttpServer::Reply::trickle(int everyMs, const QByteArray &body)
{
    Reply r = json(body);
    r.mode = Mode::Trickle;
    r.trickleMs = everyMs;
    return r;
}

TestHttpServer::Reply TestHttpServer::Reply::slow(int delayMs, const QByteArray &body)
{
    Reply r = json(body);
    r.delayMs = delayMs;
    return r;
}

QString deadServiceUrl()
{
    QTcpServer probe;
    // Listening on port 0 yields a port that was free a moment ago. After close() it refuses
    // connections as long as no other program takes it.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

TestHttpServer::TestHttpServer(Responder responder)
    : server_(new QTcpServer(this)), responder_(std::move(responder))
{
    if (!server_->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the test server cannot listen");
    connect(server_, &QTcpServer::newConnection, this, &TestHttpServer::onConnection);
}

TestHttpServer::~TestHttpServer()
{
    // The pointers are guarded because the socket of a hanging request deletes itself when the
    // client disconnects.
    for (const auto &socket : hanging_)
        if (socket)
            socket->abort();
}

QString TestHttpServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server_->serverPort());
}

QList<TestHttpServer::Request> TestHttpServer::requestsTo(const QByteArray &path) const
{
    QList<Request> out;
    for (const auto &r : requests_)
        if (r.path == path)
            out.append(r);
    return out;
}

void TestHttpServer::onConnection()
{
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        ++connections_;
        // A silent connection gets no read handler, and the list keeps it for the destructor to
        // abort. Changing the flag later does not affect connections already accepted.
        if (silent_) {
            hanging_.append(socket);
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::onData(QTcpSocket *socket)
{
    // The bytes of the requests so far live on the socket until each is complete.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    // One read may bring several requests or only a part of one; an incomplete rest leaves the
    // loop and is stored for the next read.
    for (;;) {
        const auto headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        Request request;
        // Lines end in "\r\n", so each piece keeps a '\r' that trimmed() takes off below.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        // value() gives an empty array where a malformed first line has too few words.
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const auto colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name == "content-length")
                length = value.toLongLong();
        }
        // The 4 is the blank line after the head. A head of 60 bytes with "Content-Length: 5" is
        // complete at 69 bytes; without that header the length is 0.
        if (buffer.size() < headerEnd + 4 + length)
            break;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        requests_.append(request);

        const Reply reply = responder_ ? responder_(request) : Reply::json("{}");
        // The request is recorded but the socket stays open without an answer until the client
        // leaves or the destructor aborts it.
        if (reply.mode == Reply::Mode::Hang) {
            hanging_.append(socket);
            socket->setProperty("buffer", QByteArray());
            return;
        }
        if (reply.delayMs > 0) {
            // The client may disconnect before the delay is over, which deletes the socket; the
            // guarded pointer then is null and nothing is written.
            const QPointer<QTcpSocket> later(socket);
            QTimer::singleShot(reply.delayMs, this, [this, later, reply] {
                if (later)
                    answer(later, reply);
            });
        } else {
            answer(socket, reply);
        }
        if (reply.mode != Reply::Mode::Normal)
            return;
    }
    socket->setProperty("buffer", buffer);
}

void TestHttpServer::answer(QTcpSocket *socket, const Reply &reply)
{
    if (reply.mode == Reply::Mode::Garbage) {
        socket->write(reply.body);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    const bool drop = reply.mode == Reply::Mode::Drop;
    const bool trickles = reply.mode == Reply::Mode::Trickle;
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    // For the 26 bytes of Reply::drop() the head promises 104 and 13 are sent, so the client sees
    // the connection end in the middle of the body.
    const qsizetype promised = drop ? reply.body.size() * 4 : reply.body.size();
    out += "Content-Length: " + QByteArray::number(promised) + "\r\n";
    if (drop)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (!trickles)
        out += drop ? reply.body.left(reply.body.size() / 2) : reply.body;
    socket->write(out);
    // Hands the bytes to the system now instead of on a later turn of the event loop.
    socket->flush();
    if (drop)
        socket->disconnectFromHost();
    if (trickles)
        trickle(socket, reply.body, reply.trickleMs);
}

void TestHttpServer::trickle(const QPointer<QTcpSocket> &socket, const QByteArray &rest,
                             int everyMs)
{
    // Ends the chain of timers when the body is used up or the client is gone.
    if (!socket || rest.isEmpty())
        return;
    socket->write(rest.left(1));
    socket->flush();
    // Each step passes on the body without its first byte. With 3 bytes and 50 ms they leave at
    // about 0, 50 and 100 ms.
    QTimer::singleShot(everyMs, this, [this, socket, rest = rest.mid(1), everyMs] {
        trickle(socket, rest, everyMs);
    });
}
