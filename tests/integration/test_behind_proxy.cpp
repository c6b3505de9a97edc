// The service as it is meant to be hosted: behind Caddy with the shipped configuration,
// spoken to over HTTPS. The program's client works through it once it trusts Caddy's
// local CA (and not before: verification stays on), and clients that send their headers
// or their bodies slowly are held by the proxy while everyone else is answered.
#include "caddy_process.h"
#include "log_capture.h"
#include "logic/access_handler.h"
#include "logic/service_protocol.h"
#include "service_fixture.h"
#include "service_process.h"
#include "temp_home.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// Behind the proxy every connection comes from the proxy's own address.
const QStringList behindProxy{QStringLiteral("--connections-per-address"), QStringLiteral("0")};

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One gauge of the service's metrics; -1 when it cannot be read.
double gauge(int metricsPort, const QString &name)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(metricsPort));
    if (!socket.waitForConnected(5000))
        return -1;
    socket.write("GET /metrics HTTP/1.0\r\nHost: x\r\n\r\n");
    QByteArray text;
    while (socket.waitForReadyRead(5000))
        text += socket.readAll();
    const QRegularExpression sample(QStringLiteral("\n") + QRegularExpression::escape(name) +
                                    QStringLiteral(" ([0-9.]+)\n"));
    const auto match = sample.match(QString::fromUtf8(text));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

} // namespace

class TestBehindProxy : public QObject {
    Q_OBJECT
private slots:
    void theProgramWorksThroughTheProxyOverHttps()
    {
        ServiceProcess service(behindProxy);
        CaddyProcess proxy(service.url());
        TempHome home;
        useService(home, proxy.url());

        // Caddy's local CA is not trusted yet: the certificate is refused, nothing is sent.
        LogCapture log;
        await(home.access().createAccount(QStringLiteral("alice"), QStringLiteral("pw")));
        QVERIFY(!home.access().token());
        QVERIFY(log.lines().filter(QStringLiteral("SSL handshake failed")).size() >= 1);

        // Trusted, from the program's next start on: the account is made (so the first
        // attempt never reached the service) and the session works.
        proxy.trustItsRoot();
        home.restart();
        useService(home, proxy.url());
        signUp(home, QStringLiteral("alice"));
        QVERIFY(home.access().token());
        const auto mySetups = await(home.access().requestList(Protocol::kMySetups));
        QVERIFY2(mySetups.ok(), qPrintable(mySetups.reason));
        QCOMPARE(mySetups.value.size(), 0);
    }

    void slowClientsThroughTheProxyLeaveOthersAnswered()
    {
        ServiceProcess service(behindProxy);
        CaddyProcess proxy(service.url());
        proxy.trustItsRoot();
        TempHome home;
        useService(home, proxy.url());

        // 200 clients finish their TLS handshake, then send their request head a byte at
        // a time, one byte every half second.
        const QByteArray head = "GET /tuneshelf/ HTTP/1.1\r\nHost: localhost\r\nX-Slow: ";
        std::vector<std::unique_ptr<QSslSocket>> slow;
        int encrypted = 0;
        for (int i = 0; i < 200; ++i) {
            auto socket = std::make_unique<QSslSocket>();
            connect(socket.get(), &QSslSocket::encrypted, this, [&encrypted] { ++encrypted; });
            socket->connectToHostEncrypted(QStringLiteral("localhost"),
                                           static_cast<quint16>(proxy.port()));
            slow.push_back(std::move(socket));
        }
        QTRY_COMPARE_WITH_TIMEOUT(encrypted, 200, 15000);
        int sent = 0;
        QTimer trickle;
        connect(&trickle, &QTimer::timeout, this, [&] {
            for (auto &socket : slow)
                socket->write(head.mid(sent % head.size(), 1));
            ++sent;
        });
        trickle.start(500);
        QTest::qWait(1000);

        // Everyone else: an account, a login and requests with the session, all answered.
        QElapsedTimer took;
        took.start();
        signUp(home, QStringLiteral("bob"));
        for (int i = 0; i < 5; ++i) {
            const auto mySetups = await(home.access().requestList(Protocol::kMySetups));
            QVERIFY2(mySetups.ok(), qPrintable(mySetups.reason));
        }
        qInfo("seven requests through the proxy beside 200 slow clients: %lld ms",
              static_cast<long long>(took.elapsed()));

        // The slow clients were there all the while, waiting for the proxy, not refused.
        int stillWaiting = 0;
        for (auto &socket : slow)
            stillWaiting +=
                socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0;
        QCOMPARE(stillWaiting, 200);
    }

    void slowBodiesThroughTheProxyNeverReachTheService()
    {
        const int metricsPort = freePort();
        ServiceProcess service(behindProxy +
                               QStringList{QStringLiteral("--metrics-listen"),
                                           QStringLiteral("127.0.0.1:%1").arg(metricsPort)});
        CaddyProcess proxy(service.url());
        proxy.trustItsRoot();
        TempHome home;
        useService(home, proxy.url());

        // 64 clients send a whole head, then their body of 100,000 bytes a byte at a time,
        // one byte every half second.
        const QByteArray head = "POST /tuneshelf/getMySetups.php HTTP/1.1\r\nHost: localhost\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: 100000\r\n\r\ntoken=";
        std::vector<std::unique_ptr<QSslSocket>> slow;
        int encrypted = 0;
        for (int i = 0; i < 64; ++i) {
            auto socket = std::make_unique<QSslSocket>();
            connect(socket.get(), &QSslSocket::encrypted, this,
                    [&encrypted, s = socket.get(), &head] {
                        ++encrypted;
                        s->write(head);
                    });
            socket->connectToHostEncrypted(QStringLiteral("localhost"),
                                           static_cast<quint16>(proxy.port()));
            slow.push_back(std::move(socket));
        }
        QTRY_COMPARE_WITH_TIMEOUT(encrypted, 64, 15000);
        QTimer trickle;
        connect(&trickle, &QTimer::timeout, this, [&] {
            for (auto &socket : slow)
                socket->write("a");
        });
        trickle.start(500);
        QTest::qWait(1500);

        // Everyone else: an account, a login and requests with the session, all answered.
        QElapsedTimer took;
        took.start();
        signUp(home, QStringLiteral("bob"));
        for (int i = 0; i < 5; ++i) {
            const auto mySetups = await(home.access().requestList(Protocol::kMySetups));
            QVERIFY2(mySetups.ok(), qPrintable(mySetups.reason));
        }
        qInfo("seven requests through the proxy beside 64 slow bodies: %lld ms",
              static_cast<long long>(took.elapsed()));

        // The proxy holds the slow bodies: none of them is a connection to the service.
        const double open = gauge(metricsPort, QStringLiteral("tuneshelf_open_connections"));
        QVERIFY2(open >= 0, "the service's metrics cannot be read");
        QVERIFY2(open < 16, qPrintable(QStringLiteral("%1 connections at the service").arg(open)));
        int stillWaiting = 0;
        for (auto &socket : slow)
            stillWaiting +=
                socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0;
        QCOMPARE(stillWaiting, 64);
    }
};

QTEST_GUILESS_MAIN(TestBehindProxy)
#include "test_behind_proxy.moc"
