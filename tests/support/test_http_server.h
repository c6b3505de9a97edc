// A tiny HTTP server on 127.0.0.1 that answers exactly what a test tells it, for replies
// the reference service never gives: odd statuses, bodies and charsets, a connection that
// hangs or drops. It runs on the test's own event loop and records every request.
// It keeps a connection open after a reply (HTTP/1.1 keep-alive) unless a mode closes it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

class QTcpServer;
class QTcpSocket;

// An address on 127.0.0.1 where nothing listens: every request is refused at once.
QString deadServiceUrl();

class TestHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
        // The form fields of the body, decoded, in order.
        QList<std::pair<QString, QString>> form() const;
    };

    struct Reply {
        enum class Mode {
            Normal,  // status, headers and body
            Hang,    // read the request, never answer
            Drop,    // promise a longer body, send part of it, close
            Garbage, // bytes that are no HTTP reply at all, then close
            Trickle, // the head at once, then the body a byte every trickleMs
        };
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers{
            {"Content-Type", "application/json; charset=utf-8"}};
        QByteArray body;
        Mode mode = Mode::Normal;
        int delayMs = 0; // the answer goes out this long after the request arrived
        int trickleMs = 0;

        static Reply json(const QByteArray &body, int status = 200);
        static Reply raw(const QByteArray &body, const QByteArray &contentType, int status = 200);
        static Reply hang();
        static Reply drop();
        static Reply garbage();
        static Reply slow(int delayMs, const QByteArray &body);
        static Reply trickle(int everyMs, const QByteArray &body);
    };

    using Responder = std::function<Reply(const Request &)>;

    explicit TestHttpServer(Responder responder = {});
    ~TestHttpServer() override;

    // "http://127.0.0.1:PORT"
    QString url() const;
    void setResponder(Responder responder) { responder_ = std::move(responder); }
    // Silent: connections are accepted and then neither read nor answered.
    void setSilent(bool silent) { silent_ = silent; }
    // Connections accepted so far.
    int connections() const { return connections_; }
    // Every request received so far.
    const QList<Request> &requests() const { return requests_; }
    // Requests whose path is `path`.
    QList<Request> requestsTo(const QByteArray &path) const;

private:
    void onConnection();
    void onData(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply);
    void trickle(const QPointer<QTcpSocket> &socket, const QByteArray &rest, int everyMs);

    QTcpServer *server_;
    Responder responder_;
    QList<Request> requests_;
    QList<QPointer<QTcpSocket>> hanging_;
    bool silent_ = false;
    int connections_ = 0;
};
