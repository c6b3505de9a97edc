// A small HTTP proxy on 127.0.0.1 that stands for the way to a real service: every byte
// takes `oneWayMs` to cross in each direction, and a new connection costs one round trip
// (the TCP handshake) before its first request can go out. Like the reverse proxy in front
// of the service, it keeps the client's connection open across requests and takes each
// request to the service on a connection of its own. It counts the client's connections
// and requests, and the bytes of the answers it gives the client. Runs on a thread of its
// own, so the client's work does not slow it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace bench {

class DelayProxy {
public:
    DelayProxy(const QString &upstreamUrl, int oneWayMs);
    ~DelayProxy();
    DelayProxy(const DelayProxy &) = delete;
    DelayProxy &operator=(const DelayProxy &) = delete;

    // "http://127.0.0.1:PORT"
    QString url() const { return url_; }
    int connections() const { return counts_->connections; }
    int requests() const { return counts_->requests; }
    // The bytes of the answers (head and body) given to the client.
    qint64 bytesDown() const { return counts_->bytesDown; }
    void resetCounts();

    // One request as the proxy saw it: when its head arrived from the client and when the
    // last byte of its answer went back, in milliseconds since the counts were reset.
    struct Exchange {
        int connection = 0; // the client connection's number, from 1
        QByteArray path;
        int status = 0;
        qint64 start = 0;
        qint64 end = 0;
        qint64 bytes = 0;
    };
    // The requests since the counts were reset, in the order their answers went back.
    QList<Exchange> timeline() const;

    struct Counts {
        std::atomic<int> connections{0};
        std::atomic<int> requests{0};
        std::atomic<qint64> bytesDown{0};
        mutable QMutex mutex; // guards what follows
        qint64 epochNs = 0;   // QElapsedTimer::nsecsElapsed of `clock` at the reset
        QList<Exchange> timeline;
    };

private:
    std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
    std::unique_ptr<QThread> thread_;
    QString url_;
};

} // namespace bench
