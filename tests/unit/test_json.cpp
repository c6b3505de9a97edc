// The JSON decoding that keeps member order, and the form encoding of requests.
#include "general/form_fields.h"
#include "general/json_error.h"
#include "general/json_reader.h"
#include "general/json_value.h"

#include <QTest>

// Feeds JSON text to JsonReader::parse and compares the values, their order and their plain text
// with what each case expects, and at the end checks the body that FormFields encodes. The slots
// build their own input and share no state, so they can run in any order. A slot with a _data
// partner runs once for each row of that table and fetches the row's columns by name.
class TestJson : public QObject {
    Q_OBJECT
private slots:
    void membersKeepTheirSentOrder()
    {
        const JsonObject o =
            JsonReader::parse(QStringLiteral(R"({"zeta": 1, "alpha": 2, "mid": 3})")).toObject();
        QStringList keys;
        // A container sorted by key would give alpha, mid, zeta here and fail the comparison.
        for (const auto &[key, value] : o)
            keys << key;
        QCOMPARE(keys, QStringList({QStringLiteral("zeta"), QStringLiteral("alpha"),
                                    QStringLiteral("mid")}));
        QCOMPARE(o.first()->first, QStringLiteral("zeta"));
    }

    void aRepeatedKeyKeepsItsPlaceAndTakesTheLastValue_data()
    {
        // The rows lie on both sides of 16, where by their names a key index comes in; replacing
        // and finding a key must give the same result with and without it. A width below 2 would
        // not work, since k0 and the last key must differ.
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 2;
        QTest::newRow("just under the key index") << 15;
        QTest::newRow("at the key index") << 16;
        QTest::newRow("wide") << 20000;
    }
    void aRepeatedKeyKeepsItsPlaceAndTakesTheLastValue()
    {
        QFETCH(int, width);
        QString text = QStringLiteral("{");
        // One arg call fills both %1 places. Width 2 ends up as {"k0": 0, "k1": 1, "k0": -1, "k1":
        // -2}: four members in the text, two in the object.
        for (int i = 0; i < width; ++i)
            text += QStringLiteral("\"k%1\": %1, ").arg(i);
        text += QStringLiteral("\"k0\": -1, \"k%1\": -2}").arg(width - 1);
        const JsonObject o = JsonReader::parse(text).toObject();
        QCOMPARE(o.size(), qsizetype(width));
        // A repeat that moved its member to the end would leave k1 in front at width 15.
        QCOMPARE(o.first()->first, QStringLiteral("k0"));
        QCOMPARE(o.members().last().first, QStringLiteral("k%1").arg(width - 1));
        QCOMPARE(o.value(QStringLiteral("k0")).toInteger(), -1);
        QCOMPARE(o.value(QStringLiteral("k%1").arg(width - 1)).toInteger(), -2);
        // At width 2 the middle key k1 is also the last one and already holds -2.
        if (width > 2)
            QCOMPARE(o.value(QStringLiteral("k%1").arg(width / 2)).toInteger(), width / 2);
        QVERIFY(!o.contains(QStringLiteral("k")));
        QCOMPARE(o, JsonReader::parse(text).toObject());
    }

    void valuesDecodeToTheirTypes()
    {
        const JsonArray a =
            JsonReader::parse(
                QStringLiteral(
                    R"([null, true, 0, -7, 18446744073709551615, 1.5, "t\u00fc", [], {}])"))
                .toArray();
        QCOMPARE(a.size(), 9);
        QVERIFY(a[0].isNull());
        QVERIFY(a[1].toBool());
        QVERIFY(a[2].isInteger() && a[2].toInteger() == 0);
        QCOMPARE(a[3].toInteger(), -7);
        QVERIFY(a[4].isNumber() && !a[4].isInteger()); // beyond 64-bit signed
        QCOMPARE(a[5].toDouble(), 1.5);
        QCOMPARE(a[6].toString(), QString::fromUtf8("tü"));
        QVERIFY(a[7].isArray() && a[8].isObject());
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("text as it is") << R"("a b")"
                                       << "a b";
        QTest::newRow("whole number") << "57"
                                      << "57";
        QTest::newRow("whole float without fraction") << "2.0"
                                                      << "2";
        QTest::newRow("float in decimal") << "0.00037346957833506167"
                                          << "0.00037346957833506167";
        QTest::newRow("negative float") << "-4.1338701248168945"
                                        << "-4.1338701248168945";
        QTest::newRow("list") << "[57, 58, 57, 58]"
                              << "[57, 58, 57, 58]";
        QTest::newRow("object in order") << R"({"b": 1, "a": [true, null]})"
                                         << "{b: 1, a: [true, null]}";
    }
    void plainText()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QCOMPARE(JsonReader::parse(json).plainText(), text);
    }

    void malformedTextIsADecodingError_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("empty") << "";
        QTest::newRow("html") << "<html>oops</html>";
        QTest::newRow("cut off") << R"({"a": [1, 2)";
        // The first {} is complete, so the error must come from the text left after it.
        QTest::newRow("two documents") << "{} {}";
        QTest::newRow("trailing comma") << "[1,]";
    }
    void malformedTextIsADecodingError()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(JsonError, JsonReader::parse(json));
    }

    void formBodyKeepsOrderAndEncodesComponents()
    {
        FormFields f{{QStringLiteral("id"), QStringLiteral("a&b=c d")},
                     {QStringLiteral("borrowing_policy"), QStringLiteral("friends")}};
        // A new name goes to the end. The + becomes %2B because a bare + in a form body means a
        // space.
        f.set(QStringLiteral("token"), QStringLiteral("bob~1~x+y"));
        f.set(QStringLiteral("id"), QStringLiteral("1")); // replaced in place
        QCOMPARE(f.encoded(), QByteArray("id=1&borrowing_policy=friends&token=bob~1~x%2By"));
        // The ü is encoded as its two UTF-8 bytes, C3 BC; the & and = inside a value are escaped
        // so that they do not split the field.
        FormFields g{{QStringLiteral("name"), QString::fromUtf8("Nürburgring (1).json")},
                     {QStringLiteral("q"), QStringLiteral("a&b=c d")}};
        QCOMPARE(g.encoded(), QByteArray("name=N%C3%BCrburgring+%281%29.json&q=a%26b%3Dc+d"));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"
