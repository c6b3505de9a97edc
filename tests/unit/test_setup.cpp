// The setup record: car, the texts shown, equality and the local identifier.
#include "domain/setup.h"
#include "setup_helpers.h"

#include <QCryptographicHash>
#include <QTest>
#include <algorithm>

// Builds setup records in two ways, from decoded text with makeSetup and from raw UTF-8 bytes with
// Setup::fromFile, and largely checks that both lead to the same answers. The car is read out of
// the JSON content, the shown texts come from name, track and car, and equality and the local
// identifier rest on name, content and track alone. Whoever changes one way of reading must keep
// the other in step.
class TestSetup : public QObject {
    Q_OBJECT
private slots:
    void car_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("car");
        QTest::addColumn<QString>("humanCar");
        QTest::newRow("game file") << "{\n\t\"carName\": \"bmw_m4_gt3\",\n\t\"trackBopType\": 3\n}"
                                   << "bmw_m4_gt3"
                                   << "BMW M4 GT3";
        // Only a carName at the top level counts. A search for the first "carName" in the text
        // would stop at the nested one and give "x".
        QTest::newRow("carName not first")
            << R"({"basicSetup":{"carName":"x"},"carName":"audi_r8_lms"})"
            << "audi_r8_lms"
            << "AUDI R8 LMS";
        QTest::newRow("empty") << ""
                               << "?"
                               << "?";
        QTest::newRow("not json") << "keep the rear wing at 2"
                                  << "?"
                                  << "?";
        // The word stands here as a list element, not as a member name, so there is no car to
        // read.
        QTest::newRow("list") << R"(["carName"])"
                              << "?"
                              << "?";
        QTest::newRow("no carName") << R"({"basicSetup":{}})"
                                    << "?"
                                    << "?";
        // The two texts part here: getCarString() accepts only a string and gives "?", while
        // getHumanCar() shows the number as text.
        QTest::newRow("number carName") << R"({"carName": 12})"
                                        << "?"
                                        << "12";
        QTest::newRow("nested only") << R"({"a":{"carName":"bmw_m4_gt3"}})"
                                     << "?"
                                     << "?";
        // Upper case has to work beyond ASCII: ü becomes Ü.
        QTest::newRow("non-ascii") << R"({"carName":"f_ü"})"
                                   << "f_ü"
                                   << "F Ü";
    }
    void car()
    {
        QFETCH(QString, content);
        const auto s = makeSetup(QStringLiteral("a.json"), content, QStringLiteral("monza"));
        QTEST(s->getCarString(), "car");
        QTEST(s->getHumanCar(), "humanCar");
        // A file's bytes with spare room behind them are read for the car where they lie;
        // what the room holds plays no part.
        const QByteArray utf8 = content.toUtf8();
        // The first tail is all zeros. The second would close an open string and add another
        // carName, so reading past the end of the content could change the car found.
        // leftJustified fills it with spaces up to the padding size.
        for (const QByteArray &tail :
             {QByteArray(Setup::kReadPadding, '\0'),
              QByteArray("\", \"carName\": \"evil\"} ]}").leftJustified(Setup::kReadPadding)}) {
            // The array is made large enough for content and tail together, because the room
            // behind the content has to belong to the same buffer.
            QByteArray bytes(utf8.size() + tail.size(), Qt::Uninitialized);
            std::copy(utf8.cbegin(), utf8.cend(), bytes.begin());
            std::copy(tail.cbegin(), tail.cend(), bytes.begin() + utf8.size());
            // Shrinking keeps the buffer, so the tail stays in memory behind the new end, apart
            // from the terminating zero that QByteArray puts there.
            bytes.resize(utf8.size());
            // Guards the test itself: without this much spare room the rows would no longer cover
            // reading the bytes where they lie.
            QVERIFY(bytes.capacity() - bytes.size() >= Setup::kReadPadding);
            const auto file = Setup::fromFile(QStringLiteral("a.json"), bytes,
                                              QStringLiteral("monza"), QStringLiteral("p"));
            QTEST(file->getCarString(), "car");
            QTEST(file->getHumanCar(), "humanCar");
            QVERIFY(file->equals(*s));
        }
    }

    void humanTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("humanName");
        QTest::addColumn<QString>("humanTrack");
        QTest::newRow("plain") << "my setup.json"
                               << "spa"
                               << "my setup"
                               << "SPA";
        QTest::newRow("no ending") << "quali"
                                   << "red_bull_ring"
                                   << "quali"
                                   << "RED BULL RING";
        // One ending is removed, not all of them: "a.json.json" becomes "a.json".
        QTest::newRow("first ending only") << "a.json.json"
                                           << "nurburgring_24h"
                                           << "a.json"
                                           << "NURBURGRING 24H";
        // The first ".json" goes wherever it stands, even in the middle of the name, so the real
        // ending stays and "x.jsonish.json" becomes "xish.json".
        QTest::newRow("ending inside") << "x.jsonish.json"
                                       << "Spa"
                                       << "xish.json"
                                       << "SPA";
    }
    void humanTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, track);
        const auto s = makeSetup(name, QStringLiteral("{}"), track);
        QTEST(s->getHumanName(), "humanName");
        QTEST(s->getHumanTrack(), "humanTrack");
    }

    void equality()
    {
        const QString c = QStringLiteral(R"({"carName":"bmw_m4_gt3"})");
        const auto a =
            makeSetup(QStringLiteral("a.json"), c, QStringLiteral("monza"), QStringLiteral("id1"));
        // Differs from the first record in id and also fills in user, path, brand and policy. The
        // two must still be equal, so none of these fields may enter the comparison.
        auto b =
            std::make_shared<Setup>(SetupFields{.name = QStringLiteral("a.json"),
                                                .content = c,
                                                .track = QStringLiteral("monza"),
                                                .id = QStringLiteral("id2"),
                                                .username = QStringLiteral("bob"),
                                                .path = QStringLiteral("/x/a.json"),
                                                .brand = QStringLiteral("BMW"),
                                                .borrowingPolicy = QStringLiteral("everyone")});
        QVERIFY(a->equals(*b));
        QVERIFY(b->equals(*a));
        // Name, track and content are each compared with regard to case; these three checks change
        // one of them at a time.
        QVERIFY(!a->equals(*makeSetup(QStringLiteral("A.json"), c, QStringLiteral("monza"))));
        QVERIFY(!a->equals(*makeSetup(QStringLiteral("a.json"), c, QStringLiteral("Monza"))));
        QVERIFY(!a->equals(*makeSetup(QStringLiteral("a.json"),
                                      QStringLiteral(R"({"carName":"BMW_m4_gt3"})"),
                                      QStringLiteral("monza"))));
        // Two setups without content are equal when name and track are.
        QVERIFY(makeSetup(QStringLiteral("e.json"), QStringLiteral(""), QStringLiteral("spa"))
                    ->equals(*makeSetup(QStringLiteral("e.json"), QStringLiteral(""),
                                        QStringLiteral("spa"))));
        // A file's record equals the same setup as the service sends it.
        const QString text = QString::fromUtf8("{\r\n\t\"carName\": \"f_ü\"\r\n}");
        // This side gets the text as bytes and the other as a string, so they are equal only if
        // decoding gives back the ü, the tab and the line ends unchanged.
        const auto file =
            Setup::fromFile(QStringLiteral("ü.json"), text.toUtf8(), QStringLiteral("spa"),
                            QStringLiteral("/s/f_ü/spa/ü.json"));
        QVERIFY(file->equals(*makeSetup(QString::fromUtf8("ü.json"), text, QStringLiteral("spa"))));
        // One space after the closing brace makes the setups differ: the content is compared as
        // text, not by what the JSON means.
        QVERIFY(!file->equals(*makeSetup(QString::fromUtf8("ü.json"), text + QStringLiteral(" "),
                                         QStringLiteral("spa"))));
    }

    void localIdentifier()
    {
        // Name, content and track are joined without a separator before hashing: "x.json", "{}"
        // and "monza" give "x.json{}monza". Changing the order or adding a separator would change
        // the identifier of every local setup.
        const QByteArray expected =
            QCryptographicHash::hash("x.json{}monza", QCryptographicHash::Md5).toHex();
        QCOMPARE(
            Setup::localId(QStringLiteral("x.json"), QStringLiteral("{}"), QStringLiteral("monza"))
                .toLatin1(),
            expected);
        const auto fromFile =
            Setup::fromFile(QStringLiteral("x.json"), "{}", QStringLiteral("monza"),
                            QStringLiteral("/s/c/monza/x.json"));
        // The path is passed in too but does not enter the hash, so the same setup in another
        // folder has the same id.
        QCOMPARE(fromFile->id.toLatin1(), expected);
        QCOMPARE(fromFile->borrowingPolicy, QStringLiteral("nobody"));
        // A file supplies no user and no brand, so both stay unset rather than empty.
        QVERIFY(!fromFile->username && !fromFile->brand);
        QCOMPARE(*fromFile->path, QStringLiteral("/s/c/monza/x.json"));

        // Non-ASCII names and content hash as UTF-8.
        const QString name = QString::fromUtf8("15с16с.json");
        const QByteArray content = QString::fromUtf8(R"({"carName":"ü"})").toUtf8();
        // For valid UTF-8 the file's bytes can be hashed as they are, since encoding the decoded
        // text gives the same bytes again.
        QCOMPARE(Setup::fromFile(name, content, QStringLiteral("Spa"), QStringLiteral("p"))->id,
                 QString::fromLatin1(QCryptographicHash::hash(name.toUtf8() + content + "Spa",
                                                              QCryptographicHash::Md5)
                                         .toHex()));
    }

    void invalidUtf8FollowsDecodedText()
    {
        // The bytes 0xFF and 0xFE cannot occur in valid UTF-8, so decoding puts the replacement
        // character U+FFFD in their place.
        const QByteArray bytes("{\"carName\":\"bmw_m4_gt3\",\"x\":\"\xff\xfe\"}");
        const auto s = Setup::fromFile(QStringLiteral("bad.json"), bytes, QStringLiteral("monza"),
                                       QStringLiteral("p"));
        QCOMPARE(s->getCarString(), QStringLiteral("bmw_m4_gt3"));
        QVERIFY(s->content.contains(QChar(0xFFFD)));
        // Here the raw bytes and the decoded text hash differently, because U+FFFD is encoded as
        // three bytes of its own. The id has to follow the decoded text, or it would not match
        // what localId() gives for the content field.
        QCOMPARE(s->id,
                 Setup::localId(QStringLiteral("bad.json"), s->content, QStringLiteral("monza")));
    }
};

QTEST_GUILESS_MAIN(TestSetup)
#include "test_setup.moc"
