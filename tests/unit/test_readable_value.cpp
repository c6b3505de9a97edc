// Setup values as a driver reads them: rounded numbers that still tell different values
// apart, whole numbers left whole, and lists and objects in their plain form.
#include "general/json_reader.h"
#include "logic/readable_value.h"

#include <QTest>

// Parses short JSON texts with JsonReader and compares what ReadableValue makes of them. The
// text() rows cover one value at a time, where a list counts as one value and its numbers are
// weighed against each other. The apart() rows cover a pair, where both sides get more decimals
// only if three would make different numbers look the same.
class TestReadableValue : public QObject {
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("long fraction") << "-2.6043664645143467"
                                       << "-2.604";
        QTest::newRow("rounds up") << "4.0744080543518066"
                                   << "4.074";
        QTest::newRow("rounds to a whole number") << "57.99999"
                                                  << "58";
        QTest::newRow("trailing zeros go") << "3.10"
                                           << "3.1";
        QTest::newRow("a whole double") << "10.0"
                                        << "10";
        // The number does not fit in 32 bits, so a path through int would break it.
        QTest::newRow("an integer stays whole") << "123456789012"
                                                << "123456789012";
        // Three decimals would leave only a signed zero, so the digit that carries the value is
        // kept.
        QTest::newRow("negative zero") << "-0.0001"
                                       << "-0.0001";
        // At three decimals this would read as 0, so significant digits count instead: 0.000012345
        // keeps 1, 2 and 3, and is written without an exponent.
        QTest::newRow("tiny keeps three significant digits") << "0.000012345"
                                                             << "0.0000123";
        QTest::newRow("rounds to zero within the decimals") << "-0.0004"
                                                            << "-0.0004";
        QTest::newRow("zero") << "0.0"
                              << "0";
        QTest::newRow("large") << "98765.43219"
                               << "98765.432";
        // A JSON string is not rounded even when it looks like a number; only its quotes go.
        QTest::newRow("text as it is") << "\"1.23456\""
                                       << "1.23456";
        QTest::newRow("list on one line") << "[57, 58.5, 57.123456, 58]"
                                          << "[57, 58.5, 57.123, 58]";
        // At three decimals the first two would both be -4.134, so they need a fourth: -4.1339 and
        // -4.1337. The last two already differ as -2.269 and -2.268, and a fourth decimal would
        // only add a zero that is dropped.
        QTest::newRow("list keeps its different values apart")
            << "[-4.1338701248168945, -4.1336798667907715, -2.2690491676330566, "
               "-2.2680482864379883]"
            << "[-4.1339, -4.1337, -2.269, -2.268]";
        // The two 1.00001 are the same number, so showing both as 1 hides no difference, and 2 is
        // distinct already.
        QTest::newRow("equal values in a list need no more") << "[1.00001, 1.00001, 2]"
                                                             << "[1, 1, 2]";
        // Keys lose their quotes, and a list inside an object takes the same one-line form as a
        // list on its own.
        QTest::newRow("object") << R"({"a": 0.33333333, "b": [true, null]})"
                                << "{a: 0.333, b: [true, null]}";
    }
    void text()
    {
        QFETCH(QString, json);
        QTEST(ReadableValue::text(JsonReader::parse(json)), "text");
    }

    void apart_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<QString>("secondText");
        QTest::newRow("different at three decimals") << "1.2341"
                                                     << "1.2352"
                                                     << "1.234"
                                                     << "1.235";
        // Both round to 1.234, so one more decimal is shown on each side.
        QTest::newRow("same at three decimals") << "1.2341"
                                                << "1.2344"
                                                << "1.2341"
                                                << "1.2344";
        // The two part only at the fourteenth decimal, so the search for enough decimals has to
        // reach that far.
        QTest::newRow("differ far down") << "-2.60436646451434"
                                         << "-2.60436646451435"
                                         << "-2.60436646451434"
                                         << "-2.60436646451435";
        // No number of decimals can separate equal values, so the result has to be the short form
        // and not the longest one tried.
        QTest::newRow("equal values stay short") << "0.1234567"
                                                 << "0.1234567"
                                                 << "0.123"
                                                 << "0.123";
        // 2.0004 would be cut to "2" and match the integer, so the double gets a fourth decimal
        // while the integer stays without any.
        QTest::newRow("integer and double") << "2"
                                            << "2.0004"
                                            << "2"
                                            << "2.0004";
    }
    void apart()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        const auto [a, b] =
            ReadableValue::apart(JsonReader::parse(first), JsonReader::parse(second));
        QTEST(a, "firstText");
        QTEST(b, "secondText");
    }
};

QTEST_GUILESS_MAIN(TestReadableValue)
#include "test_readable_value.moc"
