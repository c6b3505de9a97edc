// A tiny HTTP server on 127.0.0.1 that answers exactly what a test tells it, for replies
// the reference service never gives: odd statuses, bodies and charsets, a connection that
// hangs or drops. It runs on the test's own event loop and records every request.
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
            Normal, // status, headers and body
            Hang,   // read the request, never answer
            Drop,   // promise a longer body, send part of it, close
        };
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers{
            {"Content-Type", "application/json; charset=utf-8"}};
        QByteArray body;
        Mode mode = Mode::Normal;

        static Reply json(const QByteArray &body, int status = 200);
        static Reply raw(const QByteArray &body, const QByteArray &contentType, int status = 200);
        static Reply hang();
        static Reply drop();
    };

    using Responder = std::function<Reply(const Request &)>;

    explicit TestHttpServer(Responder responder = {});
    ~TestHttpServer() override;

    // "http://127.0.0.1:PORT"
    QString url() const;
    void setResponder(Responder responder) { responder_ = std::move(responder); }
    // Every request received so far.
    const QList<Request> &requests() const { return requests_; }
    // Requests whose path is `path`.
    QList<Request> requestsTo(const QByteArray &path) const;

private:
    void onConnection();
    void onData(QTcpSocket *socket);

    QTcpServer *server_;
    Responder responder_;
    QList<Request> requests_;
    QList<QPointer<QTcpSocket>> hanging_;
};
