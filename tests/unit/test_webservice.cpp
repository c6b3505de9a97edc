// The service client against a test server that answers exactly what each case says: the
// request's form and headers, statuses, charsets, malformed and failed exchanges, and the
// token rule of the session requests.
#include "general/json_reader.h"
#include "general/webservice.h"
#include "log_capture.h"
#include "logic/access_handler.h"
#include "logic/data_handler.h"
#include "service_fixture.h"
#include "temp_home.h"
#include "test_http_server.h"

#include <QHttpMultiPart>
#include <QTemporaryDir>
#include <QTest>

using Reply = TestHttpServer::Reply;
using namespace std::chrono_literals;

// Sends requests through a real NetworkGateway to a local TestHttpServer whose handler makes up
// the reply, then checks up to three sides of the exchange: the Result handed back, the request
// the server recorded and the lines LogCapture caught. The gateway is made anew for every data
// row, so a time-out, size cap, offline state or folder of kept copies set in one row never
// reaches the next. The cases about sessions, secrets and catalogue actions go through a
// TempHome's handlers instead, and those reach the test server only after useService() has given
// them its address.
class TestWebService : public QObject {
    Q_OBJECT
    // Each case starts with a gateway of its own.
    std::unique_ptr<NetworkGateway> gateway;

    // Makes a new client for each request. What has to last between requests, such as the open
    // connection and the kept copies, belongs to the gateway, so the requests of one case still
    // share it.
    WebService client() { return WebService(*gateway); }
    Result<JsonArray> fetchList(const QString &url, FormFields fields = {})
    {
        // The client is a temporary that dies at the end of this statement, so the request is
        // awaited within it and not stored for later.
        return await(client().requestList(url, std::move(fields)));
    }
    Result<JsonObject> fetchObject(const QString &url, FormFields fields = {})
    {
        return await(client().requestObject(url, std::move(fields)));
    }

private slots:
    void init() { gateway = std::make_unique<NetworkGateway>(); }
    // Runs after the slot has returned, so a server local to the case is already gone when the
    // gateway is destroyed.
    void cleanup() { gateway.reset(); }

    void postsTheFormInOrderWithItsHeaders()
    {
        TestHttpServer server([](const auto &) { return Reply::json("[]"); });
        // The id holds characters that have a meaning in a form body. Encoded, & becomes %26, =
        // becomes %3D and the blank becomes +, so the value can't be taken for a second field.
        const FormFields fields{{QStringLiteral("id"), QStringLiteral("a&b=c d")},
                                {QStringLiteral("borrowing_policy"), QStringLiteral("friends")}};
        QVERIFY(
            fetchList(server.url() + QStringLiteral("/tuneshelf/setSharinginfo.php"), fields).ok());

        QCOMPARE(server.requests().size(), 1);
        const auto &r = server.requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/tuneshelf/setSharinginfo.php"));
        QCOMPARE(r.body, QByteArray("id=a%26b%3Dc+d&borrowing_policy=friends"));
        QCOMPARE(r.header("access-control-allow-origin"), QByteArray("*"));
        QCOMPARE(r.header("content-type"),
                 QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
    }

    // 201 is a success in HTTP and still counts as a failure here: any status but 200 gives
    // Failure::Status and an empty value, although the server sends the same valid JSON body in
    // each row.
    void onlyStatus200GivesTheBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("201") << 201;
        QTest::newRow("302") << 302;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    void onlyStatus200GivesTheBody()
    {
        QFETCH(int, status);
        TestHttpServer server([&](const auto &) {
            Reply r = Reply::json(R"({"a":1})", status);
            // With no Location there would be nowhere to go, and the single request counted below
            // would not show that redirects are left alone.
            if (status == 302)
                r.headers.append(std::pair<QByteArray, QByteArray>("Location", "/elsewhere"));
            return r;
        });
        LogCapture log;
        const Result<JsonObject> reply = fetchObject(server.url() + QStringLiteral("/x"));
        if (status == 200) {
            QVERIFY(reply.ok());
            QCOMPARE(reply.value.value(QStringLiteral("a")).toDouble(), 1.0);
        } else {
            QCOMPARE(reply.failure, Failure::Status);
            QCOMPARE(reply.status, status);
            QCOMPARE(reply.reason, QStringLiteral("status %1").arg(status));
            QVERIFY(reply.value.isEmpty());
        }
        QCOMPARE(server.requests().size(), 1); // a redirect is not followed
        // A wrong status is told through the Result alone. Unlike a transport failure, it adds no
        // line of its own beside the request log.
        QVERIFY(log.withoutRequestLog().isEmpty());
        QCOMPARE(log.requestLog().size(), 1);
        const QString line = log.requestLog().first();
        // No fields were given, so the body sent is empty and logged as 0 B. The time taken
        // differs from run to run, which is why just the start and the end of the line are
        // compared.
        QVERIFY2(line.startsWith(QStringLiteral("[http] POST /x %1, 0 B out, ").arg(status)) &&
                     line.endsWith(QStringLiteral(" ms")),
                 qPrintable(line));
    }

    void theReplyIsDecodedInItsCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");
        const QByteArray body = QString::fromUtf8(R"(["Nürburgring"])").toUtf8();
        QTest::newRow("utf-8") << QByteArray("application/json; charset=utf-8")
                               << QString::fromUtf8(R"(["Nürburgring"])");
        QTest::newRow("quoted, any case") << QByteArray("application/json;Charset=\"UTF-8\"")
                                          << QString::fromUtf8(R"(["Nürburgring"])");
        QTest::newRow("no charset: ISO-8859-1")
            << QByteArray("application/json") << QString::fromLatin1(body);
        QTest::newRow("unknown charset: ISO-8859-1")
            << QByteArray("application/json; charset=x-klingon") << QString::fromLatin1(body);
    }
    // The server sends the same UTF-8 bytes in each row; the content type alone differs. Read as
    // ISO-8859-1, the two bytes C3 BC of the ü become two characters, so the 11 letters of
    // Nürburgring come out as 12. Searching for "harset" matches the word with a small or capital
    // C, which leaves the length check to the row that names no charset.
    void theReplyIsDecodedInItsCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);
        TestHttpServer server([&](const auto &) {
            return Reply::raw(QString::fromUtf8(R"(["Nürburgring"])").toUtf8(), contentType);
        });
        // The reply reads as that text, whether or not it takes the UTF-8 path.
        const JsonArray list = fetchList(server.url() + QStringLiteral("/x")).value;
        QCOMPARE(list.size(), 1);
        // The expected text goes through the same JSON parser, so a difference can come only from
        // how the bytes were decoded.
        QCOMPARE(list.first().toString(), JsonReader::parse(text).toArray().first().toString());
        // Without a charset each non-ASCII letter arrives as two characters.
        if (!contentType.contains("harset"))
            QCOMPARE(list.first().toString().size(), QString::fromUtf8("Nürburgring").size() + 1);
    }

    void aLeadingByteOrderMarkIsDropped_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("utf-8") << QByteArray("application/json; charset=utf-8");
        // The charset's name is matched without regard to case, and the spelling without a hyphen
        // means UTF-8 too.
        QTest::newRow("utf8, upper case") << QByteArray("application/json; charset=UTF8");
    }
    void aLeadingByteOrderMarkIsDropped()
    {
        QFETCH(QByteArray, contentType);
        TestHttpServer server([&](const auto &) {
            // EF BB BF is the byte order mark in UTF-8 and C3 BC is ü. JSON allows nothing but
            // white space before the opening brace, so the mark has to go before the text is
            // parsed.
            return Reply::raw("\xEF\xBB\xBF{\"a\": [\"\xC3\xBC\"]}", contentType);
        });
        const JsonObject object = fetchObject(server.url() + QStringLiteral("/x")).value;
        QCOMPARE(object.size(), 1);
        QCOMPARE(object.value(QStringLiteral("a")).toArray().first().toString(),
                 QString::fromUtf8("ü"));
    }

    void textNotValidInItsCharsetFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("stray bytes") << QByteArray("[\"\xff\xfe\"]");
        // C3 announces one more byte of the same character, but the closing quote follows.
        QTest::newRow("cut sequence") << QByteArray("[\"\xC3\"]");
        // C0 AF spells the slash, 2F, in two bytes. UTF-8 allows only the shortest form.
        QTest::newRow("overlong slash") << QByteArray("[\"\xC0\xAF\"]");
        // ED A0 80 would decode to U+D800, half of a surrogate pair, which is not a character by
        // itself.
        QTest::newRow("surrogate") << QByteArray("[\"\xED\xA0\x80\"]");
    }
    // Bad bytes fail the whole reply instead of being replaced and passed on, for lists and
    // objects alike. The failure is Unreadable, not Transport, because the exchange itself went
    // well.
    void textNotValidInItsCharsetFails()
    {
        QFETCH(QByteArray, body);
        TestHttpServer server(
            [&](const auto &) { return Reply::raw(body, "application/json; charset=utf-8"); });
        const QString url = server.url() + QStringLiteral("/x");
        const Result<JsonArray> list = fetchList(url);
        QCOMPARE(list.failure, Failure::Unreadable);
        QCOMPARE(list.reason, QStringLiteral("the reply is not valid utf-8 text"));
        QVERIFY(list.value.isEmpty());
        QCOMPARE(fetchObject(url).failure, Failure::Unreadable);
    }

    void listAndObjectRequests()
    {
        // The handler holds this by reference, so each assignment below decides what the next
        // request is answered with.
        QByteArray body;
        TestHttpServer server([&](const auto &) { return Reply::json(body); });
        const QString url = server.url() + QStringLiteral("/x");

        body = R"({"message": "no list"})";
        const Result<JsonArray> notAList = fetchList(url);
        // A list request accepts valid JSON of another shape and gives an empty list. An object
        // request, below, turns the wrong shape down as unreadable. Callers of requestList
        // therefore can't tell a message object from a list with no entries.
        QVERIFY(notAList.ok());
        QVERIFY(notAList.value.isEmpty());
        body = "[]";
        const Result<JsonObject> notAnObject = fetchObject(url);
        QCOMPARE(notAnObject.failure, Failure::Unreadable);
        QCOMPARE(notAnObject.reason, QStringLiteral("the reply is not a JSON object"));
        body = "not json";
        QCOMPARE(fetchList(url).failure, Failure::Unreadable);
        QCOMPARE(fetchObject(url).failure, Failure::Unreadable);
        QVERIFY(fetchObject(url).reason.startsWith(QStringLiteral("not valid JSON")));
        // The entries of a list are not checked for their type: the object and the bare number
        // both come through.
        body = R"([{"b": 1}, 2])";
        QCOMPARE(fetchList(url).value.size(), 2);
        body = R"({"b": 1, "a": 2})";
        // An object keeps the order of the text, so b stays ahead of a and is not sorted behind
        // it.
        QCOMPARE(fetchObject(url).value.first()->first, QStringLiteral("b"));
    }

    void anUnreachableServiceGivesAnEmptyListAndOneLine()
    {
        LogCapture log;
        const QString url = deadServiceUrl() + QStringLiteral("/tuneshelf/getMySetups.php");
        const Result<JsonArray> list = fetchList(url);
        QCOMPARE(list.failure, Failure::Transport);
        QVERIFY(list.value.isEmpty());
        QCOMPARE(log.startingWith(QStringLiteral("COULDNT DOWNLOAD")).size(), 1);
        // Apart from the request log there is just this one line, so a dead service does not fill
        // the log with repeats.
        QCOMPARE(log.withoutRequestLog().size(), 1);
        // This line names the full URL, while the line of the request log below gives only the
        // path.
        QVERIFY(log.withoutRequestLog().first().startsWith(QStringLiteral("COULDNT DOWNLOAD ") +
                                                           url + QStringLiteral(", ")));
        QCOMPARE(log.requestLog().size(), 1);
        QVERIFY(log.requestLog().first().startsWith(
            QStringLiteral("[http] POST /tuneshelf/getMySetups.php failed (")));
    }

    void aBrokenExchangeCountsAsFailed_data()
    {
        QTest::addColumn<bool>("hang");
        QTest::newRow("connection dropped mid-body") << false;
        QTest::newRow("no answer at all") << true;
    }
    void aBrokenExchangeCountsAsFailed()
    {
        QFETCH(bool, hang);
        TestHttpServer server([&](const auto &) { return hang ? Reply::hang() : Reply::drop(); });
        LogCapture log;
        const QString url = server.url() + QStringLiteral("/tuneshelf/getMarketSetups.php");
        // Ends the row in which the server never answers. A dropped connection fails by itself,
        // without waiting for this.
        gateway->setTransferTimeout(300ms);
        const Result<JsonObject> reply = fetchObject(url);
        QCOMPARE(reply.failure, Failure::Transport);
        QVERIFY(!reply.reason.isEmpty());
        // The wording of the reason is left open, since the two rows fail in different ways. What
        // must hold is that the caller and the log are given the same one.
        QCOMPARE(log.startingWith(QStringLiteral("COULDNT DOWNLOAD ") + url + QStringLiteral(", ") +
                                  reply.reason)
                     .size(),
                 1);
    }

    // A reply that keeps arriving a byte at a time never trips the inactivity time-out; the
    // whole deadline ends it as a transport failure, and the service counts as offline.
    void aTricklingReplyFailsAtTheDeadline()
    {
        // The blanks in front are legal JSON white space, and {} would pass as an empty list in a
        // list request. Nothing but the time it takes can make this reply fail.
        TestHttpServer server(
            [](const auto &) { return Reply::trickle(50, QByteArray(400, ' ') + "{}"); });
        LogCapture log;
        gateway->setExchangeDeadline(600ms);
        // Makes sure the gateway starts out online, so the offline state seen below comes from
        // this exchange.
        QVERIFY(!gateway->offline());
        const auto body = await(
            client().requestList(server.url() + QStringLiteral("/tuneshelf/getMySetups.php"), {}));
        QCOMPARE(body.failure, Failure::Transport);
        QCOMPARE(body.reason, QStringLiteral("no whole reply within 600 ms"));
        QVERIFY(gateway->offline());
        QCOMPARE(log.requestLog().size(), 1);
        QVERIFY2(
            log.requestLog().first().startsWith(QStringLiteral(
                "[http] POST /tuneshelf/getMySetups.php failed (no whole reply within 600 ms)")),
            qPrintable(log.requestLog().first()));
    }

    void aReplyPastTheCapIsAbandoned_data()
    {
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QString>("reason");
        // The limit is worded in the unit that suits it: 1000 stays in bytes, while 1024 * 1024 is
        // told as 1 MiB.
        QTest::newRow("bytes") << qint64(1000)
                               << "the reply is larger than the 1000 bytes accepted";
        QTest::newRow("MiB") << qint64(1024 * 1024)
                             << "the reply is larger than the 1 MiB accepted";
    }
    void aReplyPastTheCapIsAbandoned()
    {
        QFETCH(qint64, cap);
        QFETCH(QString, reason);
        // Blanks between two brackets are a valid empty list, so size is the only ground for
        // refusal. With a cap of 1000 the reply has 1010 blanks and 2 brackets, 1012 bytes.
        const QByteArray big = "[" + QByteArray(cap + 10, ' ') + "]";
        TestHttpServer server([&](const auto &r) {
            return Reply::json(r.path == "/small" ? QByteArray("[1]") : big);
        });
        LogCapture log;
        gateway->setMaxReplyBytes(cap);
        const auto body = await(client().requestList(server.url() + QStringLiteral("/big"), {}));
        // Too large a reply shares the Transport kind with a missed deadline, but it does not put
        // the gateway offline. Code that wants to know whether the service can be reached has to
        // ask offline(), not look at the failure.
        QCOMPARE(body.failure, Failure::Transport);
        QCOMPARE(body.reason, reason);
        QVERIFY(!gateway->offline()); // the service did answer
        QVERIFY(log.requestLog().first().startsWith(QStringLiteral("[http] POST /big failed (") +
                                                    reason + QStringLiteral(")")));
        // A reply under the cap is taken whole.
        const auto small = await(client().requestList(server.url() + QStringLiteral("/small"), {}));
        // The same gateway, its cap unchanged, goes on to serve the next request: giving up on one
        // reply does not spoil the following one.
        QVERIFY(small.ok());
        QCOMPARE(small.value.size(), 1);
    }

    // The upload of a form and the download of a picture say how they ended in the same
    // terms as the form posts: the body, or the failure with its reason.
    void uploadsAndDownloadsSayWhy_data()
    {
        QTest::addColumn<QString>("service"); // "ok", "404", "drop", "closed"
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("answered") << "ok" << Failure::None << "";
        QTest::newRow("another status") << "404" << Failure::Status << "status 404";
        // An empty reason beside a failure means that its wording is left open; check() then asks
        // only that there is some reason.
        QTest::newRow("dropped") << "drop" << Failure::Transport << "";
        QTest::newRow("gateway closed") << "closed" << Failure::NotSent << "the service is offline";
    }
    void uploadsAndDownloadsSayWhy()
    {
        QFETCH(QString, service);
        QFETCH(Failure, failure);
        QFETCH(QString, reason);
        TestHttpServer server([&](const auto &) {
            if (service == QStringLiteral("drop"))
                return Reply::drop();
            return Reply::raw("the-body", "application/octet-stream",
                              service == QStringLiteral("404") ? 404 : 200);
        });
        // Closed before anything is asked, so both requests below must end as NotSent, although
        // the server is up and would answer.
        if (service == QStringLiteral("closed"))
            gateway->close();
        // Holds upload and download to one set of expectations, so a change to how either of them
        // reports its end must be made to both.
        const auto check = [&](const Result<QByteArray> &r) {
            QCOMPARE(r.failure, failure);
            // The 404 reply carries the-body too, yet a failed result must not hand it on.
            QCOMPARE(r.value, failure == Failure::None ? QByteArray("the-body") : QByteArray());
            if (failure == Failure::Status)
                QCOMPARE(r.status, 404);
            if (reason.isEmpty())
                QCOMPARE(r.reason.isEmpty(), failure == Failure::None);
            else
                QCOMPARE(r.reason, reason);
        };

        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=\"a.ld\""));
        part.setBody(QByteArray(100000, 'x'));
        form->append(part);
        // The two start out unequal, so the comparison of sent and total fails if progress is
        // never reported. The -1 also shows, for the closed gateway, that the callback was not
        // called at all.
        qint64 sent = 0;
        qint64 total = -1;
        check(await(
            client().upload(server.url() + QStringLiteral("/up"), form, [&](qint64 s, qint64 t) {
                sent = s;
                total = t;
            })));
        // A dropped connection can end at any point of the upload, so nothing is asked of the
        // progress in that row.
        if (service == QStringLiteral("ok") || service == QStringLiteral("404"))
            QCOMPARE(sent, total); // the whole body went out, and was reported
        if (service == QStringLiteral("closed"))
            QCOMPARE(total, -1);

        check(await(client().download(QUrl(server.url() + QStringLiteral("/icon.png")), 1 << 20)));
    }

    void sessionRequestsWithoutATokenSendNothing()
    {
        TempHome home;
        TestHttpServer server;
        // The home is given a server that works, so an empty list of requests shows that the
        // missing token held them back and not a wrong address.
        useService(home, server.url());
        const FormFields fields{{QStringLiteral("id"), QStringLiteral("7")}};
        const Result<JsonArray> list = await(home.access().requestList("/a", fields));
        QCOMPARE(list.failure, Failure::NoSession);
        QCOMPARE(list.reason, QStringLiteral("nobody is logged in"));
        QCOMPARE(await(home.access().requestObject("/b", fields)).failure, Failure::NoSession);
        QVERIFY(server.requests().isEmpty());
    }

    void sessionRequestsCarryTheTokenLast_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("a token") << "bob~17~secret";
        QTest::newRow("an empty token is still sent") << "";
    }
    // An empty token and no token are two different states. setSession() with an empty string
    // still opens a session, and the field is sent with an empty value, while a home with no
    // session fails with NoSession before anything goes out.
    void sessionRequestsCarryTheTokenLast()
    {
        QFETCH(QString, token);
        TempHome home;
        home.access().setSession(home.access().username(), token);
        TestHttpServer server(
            [](const auto &r) { return Reply::json(r.path == "/list" ? "[1]" : R"({"ok": 1})"); });
        useService(home, server.url());

        const FormFields fields{{QStringLiteral("id"), QStringLiteral("7")},
                                {QStringLiteral("borrowing_policy"), QStringLiteral("friends")}};
        const auto list = await(home.access().requestList("/list", fields));
        QVERIFY(list.ok() && list.value.size() == 1);
        // The caller's fields keep their order and the token is added behind them.
        const FormFields expected{{QStringLiteral("id"), QStringLiteral("7")},
                                  {QStringLiteral("borrowing_policy"), QStringLiteral("friends")},
                                  {QStringLiteral("token"), token}};
        QCOMPARE(server.requests().last().form(), expected.fields());

        // A "token" the caller already set is overwritten in its place.
        const FormFields withToken{{QStringLiteral("token"), QStringLiteral("stale")},
                                   {QStringLiteral("id"), QStringLiteral("7")}};
        const auto object = await(home.access().requestObject("/object", withToken));
        QVERIFY(object.ok() && object.value.contains(QStringLiteral("ok")));
        QCOMPARE(server.requests().last().form(),
                 FormFields({{QStringLiteral("token"), token},
                             {QStringLiteral("id"), QStringLiteral("7")}})
                     .fields());
    }

    void requestsShareOneConnection()
    {
        TestHttpServer server([](const auto &) { return Reply::json("[1]"); });
        // fetchList() waits for its reply, so the three requests run one after the other and can
        // use the same connection. Requests in flight together could need more than one.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(fetchList(server.url() + QStringLiteral("/x")).value.size(), 1);
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(server.connections(), 1);
    }

    void theRequestLogHoldsNoSecret()
    {
        // Four values must stay out of the log: this password, the token, the content of the
        // telemetry file and the setup's id. The loop at the end looks for a part of each, made of
        // letters, digits and hyphens alone. Form encoding leaves those as they are, so a value
        // logged in its encoded form is found as well.
        const QString password = QStringLiteral("pw-Zq81x");
        const QString token = QStringLiteral("bob~17~tok-Vy55e");
        TestHttpServer server([&](const TestHttpServer::Request &r) {
            if (r.path == "/tuneshelf/login.php")
                return Reply::json(
                    (QStringLiteral("{\"token\": \"") + token + QStringLiteral("\"}")).toUtf8());
            return Reply::json("{\"stored\": true}");
        });
        TempHome home;
        useService(home, server.url());
        // This is the file that is opened through motecFolder() below, so its content goes out
        // with the upload.
        home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/MoTeC/x.ld"),
                       "data-Kp02w");
        LogCapture log;

        // Comes before the upload, because it is the login that gives the home the token sent
        // along with saveMotec.php.
        QVERIFY(await(home.access().tryLogin(QStringLiteral("Bob"), password)));
        QCOMPARE(home.access().token(), token);
        const auto motec = Motec_log::fromPath(home.motecFolder() + QStringLiteral("/x.ld"));
        const Setup setup(SetupFields{.name = QStringLiteral("a.json"),
                                      .content = QStringLiteral("{}"),
                                      .track = QStringLiteral("Spa"),
                                      .id = QStringLiteral("id-Mw3")});
        await(home.catalogue().uploadMotecData(*motec, setup, {}));
        // Looks again until the line has come or the time runs out, as it need not be in the log
        // yet when the upload returns.
        QTRY_COMPARE(
            log.startingWith(QStringLiteral("[http] POST /tuneshelf/saveMotec.php 200, ")).size(),
            1);

        QCOMPARE(log.startingWith(QStringLiteral("[http] POST /tuneshelf/login.php 200, ")).size(),
                 1);
        // The service did get every value...
        QVERIFY(server.requestsTo("/tuneshelf/login.php").first().body.contains("pw-Zq81x"));
        QVERIFY(server.requestsTo("/tuneshelf/saveMotec.php").first().body.contains("tok-Vy55e"));
        // ...and no log line holds one of them.
        for (const QString &line : log.lines())
            for (const QString &secret : {QStringLiteral("Zq81x"), QStringLiteral("Vy55e"),
                                          QStringLiteral("Kp02w"), QStringLiteral("id-Mw3")})
                QVERIFY2(!line.contains(secret), qPrintable(line));
    }

    // A kept list is asked for with A-IM; changes are used only when made as asked from the
    // list named and when they add up, else the list is asked for once more, whole.
    void changesAreUsedOnlyWhenTheyAddUp_data()
    {
        // The first three columns go into the second reply, as its IM header, its Delta-Base
        // header and its body. The last counts the requests of both asks together: 2 when the
        // changes are used, 3 when the list has to be fetched whole after them.
        QTest::addColumn<QByteArray>("manipulation");
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<int>("requests");
        // A pair names an entry already kept, by username and id, and an object is a new entry.
        // Applied to v1, the pair keeps b, c is added, and a drops out because nothing names it,
        // which gives v2.
        const QByteArray changes = R"([["b","2"],{"username":"c","id":"3"}])";
        QTest::newRow("used") << QByteArray("tuneshelf-keys") << QByteArray("W/\"v1\"") << changes
                              << 2;
        QTest::newRow("another manipulation")
            << QByteArray("vcdiff") << QByteArray("W/\"v1\"") << changes << 3;
        QTest::newRow("from another list")
            << QByteArray("tuneshelf-keys") << QByteArray("W/\"v0\"") << changes << 3;
        // The pair names c, which v1 does not hold, so the new list can't be put together from the
        // kept one.
        QTest::newRow("a name not kept") << QByteArray("tuneshelf-keys") << QByteArray("W/\"v1\"")
                                         << QByteArray(R"([["c","3"]])") << 3;
        QTest::newRow("not JSON") << QByteArray("tuneshelf-keys") << QByteArray("W/\"v1\"")
                                  << QByteArray("[[") << 3;
    }
    void changesAreUsedOnlyWhenTheyAddUp()
    {
        QFETCH(QByteArray, manipulation);
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, changes);
        QFETCH(int, requests);
        const QByteArray v1 = R"([{"username":"a","id":"1"},{"username":"b","id":"2"}])";
        const QByteArray v2 = R"([{"username":"b","id":"2"},{"username":"c","id":"3"}])";
        // The first ask gets v1; later ones v2, as changes when asked so from v1.
        int asked = 0;
        TestHttpServer server([&](const TestHttpServer::Request &r) {
            // asked goes up here, before the ETag is chosen further down. During the first request
            // it is therefore already 1 there, which picks the tag of v1.
            Reply reply = Reply::json(asked++ == 0 ? v1 : v2);
            // Holds only for an ask that names v1 and accepts changes. The repeated ask in the
            // rows with 3 requests gets past it and is answered with v2 in full.
            if (r.header("if-none-match") == "W/\"v1\"" && r.header("a-im") == "tuneshelf-keys") {
                // 226 is the HTTP status IM Used, for a reply that holds changes instead of the
                // whole list.
                reply = Reply::json(changes, 226);
                reply.headers.append(std::pair<QByteArray, QByteArray>("IM", manipulation));
                reply.headers.append(std::pair<QByteArray, QByteArray>("Delta-Base", base));
            }
            // Sent with changes too, where it names the list they lead to and not the one they
            // start from.
            reply.headers.append(
                std::pair<QByteArray, QByteArray>("ETag", asked == 1 ? "W/\"v1\"" : "W/\"v2\""));
            return reply;
        });
        QTemporaryDir kept;
        gateway->keepCopiesIn(kept.path());
        const KeepCopy keep{QStringLiteral("bob")};
        const QString url = server.url() + QStringLiteral("/list");
        // The first ask fills the folder with v1 and its tag. Without it the second would have
        // nothing to name and would get the whole list at once.
        QCOMPARE(await(client().requestList(url, {}, keep)).value,
                 JsonReader::parseUtf8(v1).toArray());
        const auto result = await(client().requestList(url, {}, keep));
        QVERIFY(result.ok());
        QCOMPARE(result.value, JsonReader::parseUtf8(v2).toArray());
        QCOMPARE(server.requestsTo("/list").size(), requests);
        // Has to match the request in all its parts: the URL, the encoded form, here without
        // fields, and the owner given in KeepCopy.
        const KeptKey key{
            .url = url, .fields = FormFields().encoded(), .owner = QStringLiteral("bob")};
        // The copy is compared byte for byte, so a list put together from changes must be written
        // back just as the service would have sent it whole. Together with the new tag it serves
        // as the base for the next ask.
        QCOMPARE(gateway->keptCopies()->read(key)->body, v2);
        QCOMPARE(gateway->keptCopies()->read(key)->etag, QByteArray("W/\"v2\""));
    }

    // Publishing, taking offline and a policy change tell whether the service took them.
    void actionsTellWhetherTheServiceTookThem_data()
    {
        QTest::addColumn<QString>("service"); // "ok", "refused", "500", "unreadable", "none"
        QTest::addColumn<bool>("taken");
        QTest::newRow("taken") << "ok" << true;
        QTest::newRow("refused") << "refused" << false;
        QTest::newRow("status 500") << "500" << false;
        QTest::newRow("unreadable reply") << "unreadable" << false;
        QTest::newRow("no session") << "none" << false;
    }
    void actionsTellWhetherTheServiceTookThem()
    {
        QFETCH(QString, service);
        QFETCH(bool, taken);
        TestHttpServer server([&](const TestHttpServer::Request &r) {
            // These two answers come before any look at the path, so all three actions below meet
            // the same fault.
            if (service == QStringLiteral("500"))
                return Reply::json("[]", 500);
            if (service == QStringLiteral("unreadable"))
                return Reply::raw("<html>", "text/html");
            if (r.path == "/tuneshelf/getSharinginfo.php")
                return Reply::json(R"({"borrowing_policy": "friends", "motec_files": []})");
            // An empty object from removeSetup.php and an empty list from the other scripts are
            // enough for an action to count as taken.
            return Reply::json(r.path == "/tuneshelf/removeSetup.php" ? "{}" : "[]");
        });
        TempHome home;
        // For "refused" the home gets an address where nothing answers, and the server above is
        // left unused.
        useService(home, service == QStringLiteral("refused") ? deadServiceUrl() : server.url());
        // The other rows need a session; without it they would fail for want of a token and never
        // reach the fault they are about.
        if (service != QStringLiteral("none"))
            home.access().setSession(home.access().username(), QStringLiteral("bob~1~t"));
        const Setup setup(SetupFields{.name = QStringLiteral("a.json"),
                                      .content = QStringLiteral("{}"),
                                      .track = QStringLiteral("Spa"),
                                      .id = QStringLiteral("7")});

        const Result<Done> published = await(home.catalogue().uploadSetup(setup));
        QCOMPARE(published.ok(), taken);
        QCOMPARE(published.reason.isEmpty(), taken); // a failure says why
        QCOMPARE(await(home.catalogue().takeOfflineSetup(setup)).ok(), taken);
        // This action hands back the sharing information as well, so the policy in it is checked
        // once the call has succeeded.
        const auto info =
            await(home.catalogue().setSharingPolicy(setup, QStringLiteral("friends")));
        QCOMPARE(info.ok(), taken);
        if (taken)
            QCOMPARE(info.value.borrowingPolicy, std::optional<QString>(QStringLiteral("friends")));
    }
};

QTEST_GUILESS_MAIN(TestWebService)
#include "test_webservice.moc"
