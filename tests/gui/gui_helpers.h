// Small helpers for driving the real widgets offscreen.
#pragma once

#include "widgets/navigator.h"

#include <QByteArray>
#include <QTcpServer>
#include <QTest>
#include <QWidget>

namespace gui {

// An address on 127.0.0.1 where nothing listens: every request is refused at once.
inline QString deadServiceUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Points the program at `url` while it lives.
class ServiceUrl {
public:
    explicit ServiceUrl(const QString &url) : old_(qgetenv("TUNESHELF_SERVICE_URL"))
    {
        qputenv("TUNESHELF_SERVICE_URL", url.toUtf8());
    }
    ~ServiceUrl()
    {
        if (old_.isNull())
            qunsetenv("TUNESHELF_SERVICE_URL");
        else
            qputenv("TUNESHELF_SERVICE_URL", old_);
    }

private:
    QByteArray old_;
};

// A left click in the middle of `widget` (or at `at`).
inline void click(QWidget *widget, QPoint at = {})
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

// A tap on the dimmed barrier of the top-most dialog, outside its box.
inline void tapOutsideDialog(Navigator *nav)
{
    QWidget *layer = nav->entryOf(nav->top());
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(3, 3));
}

inline bool waitForTop(Navigator *nav, const QString &route, int ms = 10000)
{
    return QTest::qWaitFor([&] { return nav->routeNames().endsWith(route); }, ms);
}

} // namespace gui

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QTcpSocket>

namespace gui {

// A tiny HTTP server on 127.0.0.1 that answers GET paths with fixed bodies (404 for the
// rest) and counts the requests per path.
class TinyHttpServer : public QObject {
public:
    TinyHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    buffer_[socket] += socket->readAll();
                    if (!buffer_[socket].contains("\r\n\r\n"))
                        return;
                    const QByteArray line = buffer_[socket].left(buffer_[socket].indexOf("\r\n"));
                    buffer_.remove(socket);
                    const QString path = QString::fromLatin1(line.split(' ').value(1));
                    hits[path] += 1;
                    const bool known = bodies.contains(path);
                    const QByteArray body = known ? bodies.value(path) : QByteArray("missing");
                    QTest::qWait(delayMs);
                    socket->write((known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                                  QByteArray("Content-Type: image/png\r\nContent-Length: ") +
                                  QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

    // A PNG of one colour.
    static QByteArray png(const QColor &colour, QSize size = QSize(64, 64))
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QHash<QString, QByteArray> bodies;
    QHash<QString, int> hits;
    int delayMs = 0; // how long each answer waits

private:
    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> buffer_;
};

} // namespace gui
