// A chain started without being awaited logs an exception that escapes it, with its origin,
// whether it throws before its first wait or after it; a chain that ends well logs nothing.
#include "general/start_chain.h"
#include "log_capture.h"

#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

namespace {

QCoro::Task<int> chain(bool waitFirst, bool fail, bool *ended)
{
    if (waitFirst) {
        QTimer timer;
        timer.start(10);
        co_await timer;
    }
    if (fail)
        throw std::runtime_error("the reply broke off");
    *ended = true;
    co_return 1;
}

} // namespace

class TestStartChain : public QObject {
    Q_OBJECT
private slots:
    void escapedExceptionsAreLogged_data()
    {
        QTest::addColumn<bool>("waitFirst");
        QTest::addColumn<bool>("fail");
        QTest::newRow("throws at once") << false << true;
        QTest::newRow("throws after a wait") << true << true;
        QTest::newRow("ends well at once") << false << false;
        QTest::newRow("ends well after a wait") << true << false;
    }
    void escapedExceptionsAreLogged()
    {
        QFETCH(bool, waitFirst);
        QFETCH(bool, fail);
        LogCapture log;
        bool ended = false;
        startChain(chain(waitFirst, fail, &ended), "the test's chain");
        const QString line =
            QStringLiteral("the test's chain stopped with an error: the reply broke off");
        if (fail)
            QTRY_VERIFY(log.has(line));
        else
            QTRY_VERIFY(ended);
        QCOMPARE(log.lines(), fail ? QStringList{line} : QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestStartChain)
#include "test_start_chain.moc"
