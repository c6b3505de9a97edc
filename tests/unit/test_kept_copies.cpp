// The last good replies kept on disk: asked again with their validator, standing in while
// the service cannot be reached, never trusted when they are not exactly the copy of the
// request asked about. Against a test server that answers what each case says.
#include "general/kept_copies.h"
#include "general/webservice.h"
#include "log_capture.h"
#include "temp_home.h"
#include "test_http_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Reply = TestHttpServer::Reply;

namespace {

// Shares no id with kNewList, so the ids of a result tell whether it came from the old body or the
// new one.
const QByteArray kList = R"([{"id": "1"}, {"id": "2"}])";
const QByteArray kNewList = R"([{"id": "3"}])";

// A service that answers `body` with the validator `etag` (none when empty), and "not
// modified" to a request that names it.
struct ValidatingService {
    QByteArray body = kList;
    QByteArray etag = "W/\"v1\"";
    bool down = false; // every exchange is cut off

    // The lambda holds a pointer to this object, so the service must outlive the server that uses
    // it. In return a case can change body, etag or down between two requests and the next answer
    // follows.
    TestHttpServer::Responder responder()
    {
        return [this](const TestHttpServer::Request &r) {
            if (down)
                return Reply::drop();
            // A request without the header reads as an empty value, which would equal an empty
            // etag; the first test keeps such a plain request from getting a 304.
            if (!etag.isEmpty() && r.header("if-none-match") == etag)
                return Reply::json({}, 304);
            Reply reply = Reply::json(body);
            if (!etag.isEmpty())
                reply.headers.append(std::pair<QByteArray, QByteArray>("ETag", etag));
            return reply;
        };
    }
};

// Keeps the order of the list. An empty list, as a failed request without a copy gives, becomes an
// empty QStringList.
QStringList idsOf(const JsonArray &list)
{
    QStringList ids;
    for (const JsonValue &v : list)
        ids << v.toObject().value(QStringLiteral("id")).toString();
    return ids;
}

} // namespace

// Sends requests through a WebService to a local server and checks two things: which validator the
// last request carried, and which source the result names. Each test function, and each row of a
// table, gets a new gateway and an empty place for its copies, so a case has to make its first
// good request, or write a copy itself, before there is anything to revalidate or fall back on.
class TestKeptCopies : public QObject {
    Q_OBJECT
    QTemporaryDir cache;
    // Made by init and dropped by cleanup. The helpers below dereference it without a check, so
    // they can be called only while a case runs.
    std::unique_ptr<NetworkGateway> gateway;

    // The server's own address is part of the result, so two servers give two different addresses
    // for the same path.
    QString endpoint(const TestHttpServer &server) const
    {
        return server.url() + QStringLiteral("/tuneshelf/getMySetups.php");
    }
    Result<JsonArray> list(const QString &url, const QString &owner = QStringLiteral("alice"),
                           const QString &token = QStringLiteral("alice~1~x"))
    {
        // The WebService is a temporary that lives until the statement ends, and so through the
        // await. What has to last from one call to the next is therefore held by the gateway or on
        // disk.
        return await(WebService(*gateway).requestList(url, {{QStringLiteral("token"), token}},
                                                      KeepCopy{owner}));
    }
    // The file of alice's copy of `url`'s reply.
    QString fileOf(const QString &url, const QString &owner = QStringLiteral("alice")) const
    {
        // The fields stay empty although list sends a token: the token is not part of what
        // identifies a copy, so a later session of the same owner finds it again.
        return gateway->keptCopies()->fileOf(KeptKey{.url = url, .fields = {}, .owner = owner});
    }

private slots:
    void init()
    {
        gateway = std::make_unique<NetworkGateway>();
        QVERIFY(cache.isValid());
        gateway->keepCopiesIn(cache.path() + QStringLiteral("/replies"));
    }
    // The gateway goes before the directory it was told to use. The whole cache directory is
    // removed and init does not make it again, so from the second case on the path has to be
    // created anew when copies are kept.
    void cleanup()
    {
        gateway.reset();
        QDir(cache.path()).removeRecursively();
    }

    void anUnchangedReplyIsRevalidated()
    {
        ValidatingService service;
        TestHttpServer server(service.responder());
        const QString url = endpoint(server);

        const auto first = list(url);
        QVERIFY(first.ok());
        QCOMPARE(first.source, ReplySource::Service);
        QCOMPARE(server.requests().last().header("if-none-match"), QByteArray());

        // A new session of the same user asks with the validator and gets the kept list.
        const auto second =
            list(url, QStringLiteral("alice"), QStringLiteral("alice~1~another-session"));
        QCOMPARE(server.requests().last().header("if-none-match"), service.etag);
        QVERIFY(second.ok());
        QCOMPARE(second.source, ReplySource::Revalidated);
        QCOMPARE(idsOf(second.value), QStringList({QStringLiteral("1"), QStringLiteral("2")}));

        // A changed reply replaces the copy and its validator.
        service.body = kNewList;
        service.etag = "W/\"v2\"";
        // This request still names v1, which no longer matches, so the service sends the whole new
        // body instead of a 304.
        const auto third = list(url);
        QCOMPARE(third.source, ReplySource::Service);
        QCOMPARE(idsOf(third.value), QStringList({QStringLiteral("3")}));
        // The list itself is not looked at; the call is made for the validator it sends, which
        // shows that v2 was stored along with the new body.
        list(url);
        QCOMPARE(server.requests().last().header("if-none-match"), QByteArray("W/\"v2\""));

        // Another user, other form fields or no owner: no copy of theirs, no validator.
        list(url, QStringLiteral("bob"));
        QCOMPARE(server.requests().last().header("if-none-match"), QByteArray());
        // Same address and owner as the kept copy, but with a form field other than the token,
        // which makes it a different request.
        await(WebService(*gateway).requestList(url, {{QStringLiteral("id"), QStringLiteral("7")}},
                                               KeepCopy{QStringLiteral("alice")}));
        QCOMPARE(server.requests().last().header("if-none-match"), QByteArray());
        await(WebService(*gateway).requestList(url, {}));
        QCOMPARE(server.requests().last().header("if-none-match"), QByteArray());
    }

    void aReplyWithoutValidatorIsKeptForOfflineUse()
    {
        ValidatingService service;
        service.etag.clear();
        TestHttpServer server(service.responder());
        const QString url = endpoint(server);
        QVERIFY(list(url).ok());
        // Without a validator nothing can be confirmed as unchanged, so the online reply must be
        // taken as it is, and must replace the copy. The offline request below proves the second
        // part: it gives 3, not 1 and 2.
        service.body = kNewList;
        const auto again = list(url);
        QCOMPARE(server.requests().last().header("if-none-match"), QByteArray());
        QCOMPARE(again.source, ReplySource::Service);
        QCOMPARE(idsOf(again.value), QStringList({QStringLiteral("3")}));

        service.down = true;
        const auto offline = list(url);
        // The failure is reported together with the copy's value, so source is what tells a caller
        // that the list is an old one.
        QCOMPARE(offline.failure, Failure::Transport);
        QCOMPARE(offline.source, ReplySource::OfflineCopy);
        QCOMPARE(idsOf(offline.value), QStringList({QStringLiteral("3")}));
    }

    void whenTheServiceFails_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<Failure>("failure");
        // True for the rows in which no answer arrives. Once the service does answer, even with an
        // error status or an unreadable body, the copy must not hide that.
        QTest::addColumn<bool>("copyUsed");
        QTest::newRow("cut off") << "drop" << Failure::Transport << true;
        QTest::newRow("refused") << "refused" << Failure::Transport << true;
        QTest::newRow("offline for the load") << "offline" << Failure::NotSent << true;
        QTest::newRow("status 500") << "500" << Failure::Status << false;
        QTest::newRow("session refused") << "401" << Failure::Status << false;
        QTest::newRow("not JSON") << "garbage body" << Failure::Unreadable << false;
    }
    void whenTheServiceFails()
    {
        QFETCH(QString, fault);
        QFETCH(Failure, failure);
        QFETCH(bool, copyUsed);
        ValidatingService service;
        auto server = std::make_unique<TestHttpServer>(service.responder());
        const QString url = endpoint(*server);
        QVERIFY(list(url).ok());

        // Set after the first good reply, so that a copy exists when the fault begins.
        server->setResponder([&](const TestHttpServer::Request &) {
            if (fault == QStringLiteral("drop"))
                return Reply::drop();
            if (fault == QStringLiteral("garbage body"))
                return Reply::json("<html>busy</html>");
            // The fault text doubles as the status, "500" giving 500. The words refused and
            // offline would give 0, but in those rows no request reaches this responder.
            return Reply::json("[]", fault.toInt());
        });
        // Optional, so that only the offline row opens a load, and declared out here so that the
        // load lasts past the request below. It ends with this function, before cleanup drops the
        // gateway it was made from.
        std::optional<NetworkGateway::Load> load;
        if (fault == QStringLiteral("refused")) {
            // With the server gone nothing listens at the address any more; url is a string taken
            // earlier and stays usable.
            server.reset();
        } else if (fault == QStringLiteral("offline")) {
            load.emplace(*gateway);
            gateway->workOffline();
        }
        const auto result = list(url);
        QCOMPARE(result.failure, failure);
        // Service is also the source of a failure for which no copy stood in, so it does not by
        // itself mean a good reply.
        QCOMPARE(result.source, copyUsed ? ReplySource::OfflineCopy : ReplySource::Service);
        QCOMPARE(idsOf(result.value), copyUsed
                                          ? QStringList({QStringLiteral("1"), QStringLiteral("2")})
                                          : QStringList());
        // Whatever failed, the copy stays for the next time.
        QVERIFY(gateway->keptCopies()->read(
            KeptKey{.url = url, .fields = {}, .owner = QStringLiteral("alice")}));
    }

    void untrustedCopiesAreIgnoredAndReplaced_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("unreadable") << "unreadable";
        QTest::newRow("cut short") << "cut short";
        QTest::newRow("an older format version") << "older version";
        QTest::newRow("kept for another user") << "other owner";
        QTest::newRow("kept for another service address") << "other address";
        QTest::newRow("a body that is not JSON") << "not JSON";
    }
    void untrustedCopiesAreIgnoredAndReplaced()
    {
        QFETCH(QString, damage);
        ValidatingService service;
        TestHttpServer server(service.responder());
        // Both servers answer from the same service object, with equal bodies and validators, so
        // the copies of the two differ only in the address they belong to.
        TestHttpServer elsewhere(service.responder());
        const QString url = endpoint(server);
        const QString file = fileOf(url);
        QVERIFY(list(url).ok());
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadWrite));
        QByteArray bytes = kept.readAll();
        kept.close();

        if (damage == QStringLiteral("unreadable")) {
            bytes = "these are not the bytes of a kept reply";
        } else if (damage == QStringLiteral("cut short")) {
            // The beginning stays intact and only the end is missing, so the loss has to be
            // noticed there.
            bytes.chop(5);
        } else if (damage == QStringLiteral("older version")) {
            // Bytes 4 to 7 must hold 1 before they are set to 0. If the layout or the version
            // changes, this check fails first, instead of the patch damaging some other part. The
            // length is given because the literal starts with a zero byte, at which the text would
            // otherwise end.
            QCOMPARE(bytes.mid(4, 4), QByteArray("\0\0\0\1", 4));
            bytes.replace(4, 4, QByteArray("\0\0\0\0", 4));
        } else if (damage == QStringLiteral("other owner") ||
                   damage == QStringLiteral("other address")) {
            const QString otherUrl =
                damage == QStringLiteral("other owner") ? url : endpoint(elsewhere);
            const QString owner = damage == QStringLiteral("other owner") ? QStringLiteral("bob")
                                                                          : QStringLiteral("alice");
            // Makes an intact copy under another key, whose bytes are then put into alice's file.
            // Nothing in them is damaged, so only what they say about their own request can give
            // them away.
            QVERIFY(list(otherUrl, owner).ok());
            QFile other(fileOf(otherUrl, owner));
            QVERIFY(other.open(QIODevice::ReadOnly));
            bytes = other.readAll();
        } else {
            // Written through the store itself, so the file around the body is in order and only
            // the JSON in it is broken. The bytes are read back so that the common write below
            // suits this row too.
            QVERIFY(gateway->keptCopies()->write(
                KeptKey{.url = url, .fields = {}, .owner = QStringLiteral("alice")},
                KeptReply{.etag = "W/\"v0\"", .contentType = "application/json", .body = "[1,"}));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            bytes = kept.readAll();
            kept.close();
        }
        // Some rows write fewer bytes than the file had; without truncation the rest of the intact
        // copy would remain behind them.
        QVERIFY(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
        kept.write(bytes);
        kept.close();

        // Not trusted while the service is away: nothing stands in.
        service.down = true;
        // Has to come before the online request, which replaces the damaged copy.
        const auto offline = list(url);
        QCOMPARE(offline.failure, Failure::Transport);
        QCOMPARE(offline.source, ReplySource::Service);
        QVERIFY(offline.value.isEmpty());

        // Not asked about with its validator; the next answer replaces it.
        service.down = false;
        // The etag stays v1 while the body changes. Had the damaged copy's v1 been sent, the
        // service would have answered 304 and the new list would not have arrived.
        service.body = kNewList;
        const auto online = list(url);
        QCOMPARE(server.requests().last().header("if-none-match"), QByteArray());
        QCOMPARE(online.source, ReplySource::Service);
        QCOMPARE(idsOf(online.value), QStringList({QStringLiteral("3")}));
        const auto next = list(url);
        QCOMPARE(server.requests().last().header("if-none-match"), service.etag);
        QCOMPARE(next.source, ReplySource::Revalidated);
        QCOMPARE(idsOf(next.value), QStringList({QStringLiteral("3")}));
    }

    void notModifiedWithoutAUsableCopy_data()
    {
        QTest::addColumn<bool>("withCopy");
        QTest::addColumn<bool>("alwaysNotModified");
        QTest::addColumn<int>("requests");
        QTest::addColumn<Failure>("failure");
        // The copy's v0 draws a 304, but its body "[1," cannot be decoded, so the list is asked
        // for again without a validator and arrives.
        QTest::newRow("the copy does not decode: asked once more")
            << true << false << 2 << Failure::None;
        // The plain second request gets a 304 as well. That must end as a failure, or the client
        // would go on asking.
        QTest::newRow("a service that answers only 304: asked twice, no more")
            << true << true << 2 << Failure::Status;
        QTest::newRow("no copy: 304 to a plain request is a failure")
            << false << true << 1 << Failure::Status;
    }
    void notModifiedWithoutAUsableCopy()
    {
        QFETCH(bool, withCopy);
        QFETCH(bool, alwaysNotModified);
        QFETCH(int, requests);
        QFETCH(Failure, failure);
        TestHttpServer server([&](const TestHttpServer::Request &r) {
            // Accepts any validator as current, unlike ValidatingService, so the made-up v0 is
            // enough to get a 304.
            if (alwaysNotModified || !r.header("if-none-match").isEmpty())
                return Reply::json({}, 304);
            return Reply::json(kList);
        });
        const QString url = endpoint(server);
        if (withCopy)
            QVERIFY(gateway->keptCopies()->write(
                KeptKey{.url = url, .fields = {}, .owner = QStringLiteral("alice")},
                KeptReply{.etag = "W/\"v0\"", .contentType = "application/json", .body = "[1,"}));
        const auto result = list(url);
        QCOMPARE(server.requests().size(), requests);
        // Holds for the three rows: the last request is either the plain repeat or the single
        // request made without a copy.
        QCOMPARE(server.requests().last().header("if-none-match"), QByteArray());
        QCOMPARE(result.failure, failure);
        QCOMPARE(idsOf(result.value), failure == Failure::None
                                          ? QStringList({QStringLiteral("1"), QStringLiteral("2")})
                                          : QStringList());
    }

    void picturesAreAskedAgainWithTheirValidator()
    {
        const QByteArray png = "\x89PNG\r\n\x1a\n-the-bytes-of-a-picture";
        bool down = false;
        TestHttpServer server([&](const TestHttpServer::Request &r) {
            if (down)
                return Reply::drop();
            // The 304 has an empty body, so the picture in the second result can only come from
            // the copy.
            if (r.header("if-none-match") == "\"p1\"")
                return Reply::raw({}, "image/png", 304);
            Reply reply = Reply::raw(png, "image/png");
            reply.headers.append(std::pair<QByteArray, QByteArray>("ETag", "\"p1\""));
            return reply;
        });
        const QUrl url(server.url() + QStringLiteral("/resources/tuneshelf/icons/bmw.png"));
        WebService client(*gateway);
        // No owner is passed, unlike for the lists, and still the picture is kept and asked for
        // again with its validator.
        const auto download = [&] { return await(client.download(url, 1 << 20)); };
        const Result<QByteArray> first = download();
        QVERIFY(first.ok());
        QCOMPARE(first.source, ReplySource::Service);
        const Result<QByteArray> second = download();
        QCOMPARE(server.requests().last().header("if-none-match"), QByteArray("\"p1\""));
        QVERIFY(second.ok());
        QCOMPARE(second.source, ReplySource::Revalidated);
        QCOMPARE(second.value, png);
        // The responder refers to this variable, so the change takes hold at the next request.
        down = true;
        const Result<QByteArray> third = download();
        QCOMPARE(third.failure, Failure::Transport);
        QCOMPARE(third.source, ReplySource::OfflineCopy);
        QCOMPARE(third.value, png);
    }
};

QTEST_GUILESS_MAIN(TestKeptCopies)
#include "test_kept_copies.moc"
