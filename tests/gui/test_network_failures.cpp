// Every kind of request against a service that misbehaves: silent after accepting the
// connection, reading the request and never answering, dropping the connection, answering
// with bytes that are no HTTP, answering slowly, answering with a body that is not JSON.
// Nothing may crash or leak (run under ASan), and each request ends the way the program
// treats a failed exchange.
#include "general/webservice.h"
#include "log_capture.h"
#include "logic/data_handler.h"
#include "logic/service_protocol.h"
#include "service_fixture.h"
#include "temp_home.h"
#include "test_http_server.h"
#include "widgets/controls/image_cache.h"

#include <QSignalSpy>
#include <QTest>

using Reply = TestHttpServer::Reply;
using namespace std::chrono_literals;

namespace {

constexpr auto kTimeout = 300ms;

enum class Misbehaviour { Silent, Hang, Drop, Garbage, Slow, NotJson };

// Makes the server misbehave as asked for every request.
void misbehave(TestHttpServer &server, Misbehaviour how)
{
    server.setSilent(how == Misbehaviour::Silent);
    server.setResponder([how](const TestHttpServer::Request &) {
        switch (how) {
        case Misbehaviour::Hang:
            return Reply::hang();
        case Misbehaviour::Drop:
            return Reply::drop();
        case Misbehaviour::Garbage:
            return Reply::garbage();
        case Misbehaviour::Slow:
            return Reply::slow(100, R"([{"id": "1"}])");
        case Misbehaviour::NotJson:
            return Reply::raw("<html>busy</html>", "text/html");
        case Misbehaviour::Silent:
            break;
        }
        return Reply::json("[]");
    });
}

// Whether the exchange fails before any reply arrives.
bool failsInTransport(Misbehaviour how)
{
    return how != Misbehaviour::Slow && how != Misbehaviour::NotJson;
}

void addRows()
{
    QTest::addColumn<Misbehaviour>("how");
    QTest::newRow("silent after accepting") << Misbehaviour::Silent;
    QTest::newRow("reads, never answers") << Misbehaviour::Hang;
    QTest::newRow("drops the connection") << Misbehaviour::Drop;
    QTest::newRow("garbage instead of HTTP") << Misbehaviour::Garbage;
    QTest::newRow("slow but within the time-out") << Misbehaviour::Slow;
    QTest::newRow("a body that is not JSON") << Misbehaviour::NotJson;
}

} // namespace

Q_DECLARE_METATYPE(Misbehaviour)

class TestNetworkFailures : public QObject {
    Q_OBJECT
private slots:
    void aFormPostEndsCleanly_data() { addRows(); }
    void aFormPostEndsCleanly()
    {
        QFETCH(Misbehaviour, how);
        TestHttpServer server;
        misbehave(server, how);
        TempHome home;
        home.state().config().transferTimeout = kTimeout;
        home.access().setSession(home.access().username(), QStringLiteral("bob~1~secret"));
        useService(home, server.url());
        LogCapture log;

        // The session request decides on its own: an empty list, one line, no exception.
        QVERIFY(await(home.catalogue().getMarketSetups()).isEmpty());
        const QString url = home.access().url(Protocol::kMarketSetups);
        QCOMPARE(log.startingWith(QStringLiteral("COULDNT DOWNLOAD ") + url + QStringLiteral(", "))
                     .size(),
                 failsInTransport(how) ? 1 : 0);
        if (how == Misbehaviour::NotJson)
            QCOMPARE(log.startingWith(QString::fromLatin1(Protocol::kMarketSetups) +
                                      QStringLiteral(" gave an unreadable reply: "))
                         .size(),
                     1);
        if (how == Misbehaviour::Slow)
            QCOMPARE(log.startingWith(QStringLiteral("skipped a marketplace setup: ")).size(), 1);

        // The plain client, twice in a row on the same service.
        WebService client(home.state().gateway());
        const Failure expected = how == Misbehaviour::Slow      ? Failure::None
                                 : how == Misbehaviour::NotJson ? Failure::Unreadable
                                                                : Failure::Transport;
        for (int i = 0; i < 2; ++i) {
            const Result<JsonArray> list = await(client.requestList(url, {}));
            QCOMPARE(list.failure, expected);
            QCOMPARE(list.value.size(), how == Misbehaviour::Slow ? 1 : 0);
            QVERIFY(list.ok() == list.reason.isEmpty());
        }
        // Replies are released on the next turn of the event loop, not in their signal.
        QTest::qWait(10);
    }

    void anUploadEndsCleanly_data() { addRows(); }
    void anUploadEndsCleanly()
    {
        QFETCH(Misbehaviour, how);
        TestHttpServer server;
        misbehave(server, how);
        TempHome home;
        home.state().config().transferTimeout = kTimeout;
        useService(home, server.url());
        home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/MoTeC/a.ld"),
                       QByteArray(70000, 'x'));
        const auto log = Motec_log::fromPath(home.motecFolder() + QStringLiteral("/a.ld"));
        const Setup setup(SetupFields{.name = QStringLiteral("a.json"),
                                      .content = QStringLiteral("{}"),
                                      .track = QStringLiteral("Spa"),
                                      .id = QStringLiteral("9")});
        LogCapture lines;

        await(home.catalogue().uploadMotecData(*log, setup, {}));
        if (failsInTransport(how)) {
            QTRY_COMPARE_WITH_TIMEOUT(
                lines.startingWith(QStringLiteral("upload of a.ld failed: ")).size(), 1, 5000);
        } else {
            QTRY_COMPARE(server.requestsTo(Protocol::kSaveMotec).size(), 1);
            QTest::qWait(300);
            QVERIFY(lines.startingWith(QStringLiteral("upload of a.ld failed: ")).isEmpty());
        }
        QTest::qWait(10);
    }

    void anImageDownloadEndsCleanly_data() { addRows(); }
    void anImageDownloadEndsCleanly()
    {
        QFETCH(Misbehaviour, how);
        TestHttpServer server;
        misbehave(server, how);
        TempHome home;
        home.state().config().transferTimeout = kTimeout;
        const QString url = server.url() + QStringLiteral("/resources/tuneshelf/icons/x.png");
        auto cache = std::make_unique<ImageCache>(home.state().gateway());
        QSignalSpy done(cache.get(), &ImageCache::finished);

        QVERIFY(cache->pixmap(IconView::network(url)).isNull());
        QVERIFY(cache->isLoading(url));
        QVERIFY(done.wait(5000));
        QVERIFY(!cache->isLoading(url));
        QVERIFY(cache->pixmap(IconView::network(url)).isNull());
        // A service that did not answer is asked again once it is back; a reply that is no
        // picture counts as a failed picture.
        QCOMPARE(cache->hasFailed(IconView::network(url)), !failsInTransport(how));
        QCOMPARE(home.state().gateway().offline(), failsInTransport(how));
        QVERIFY(!cache->isLoading(url)); // offline: not asked again while drawing
        cache.reset();
        QTest::qWait(10);
    }

    void anImageDownloadGoneWithItsCacheEndsCleanly()
    {
        TestHttpServer server([](const auto &) { return Reply::slow(100, "x"); });
        TempHome home;
        {
            ImageCache cache(home.state().gateway());
            cache.pixmap(IconView::network(server.url() + QStringLiteral("/a.png")));
        }
        QTRY_COMPARE(server.requests().size(), 1);
        QTest::qWait(300); // the reply arrives after its cache has gone
    }

    void aViewDrawingAtEachAnswerStopsWhenTheProgramStateGoes()
    {
        TestHttpServer server([](const auto &) { return Reply::slow(1000, "x"); });
        auto home = std::make_unique<TempHome>();
        ImageCache cache(home->state().gateway());
        const IconView icon = IconView::network(server.url() + QStringLiteral("/a.png"));
        int draws = 0;
        connect(&cache, &ImageCache::finished, &cache, [&] {
            if (++draws < 100)
                cache.pixmap(icon);
        });
        cache.pixmap(icon);
        QTRY_COMPARE(server.requests().size(), 1);
        home.reset(); // ends the download under way, unanswered
        QCOMPARE(draws, 1);
        QTest::qWait(1100);
    }
};

QTEST_MAIN(TestNetworkFailures)
#include "test_network_failures.moc"
