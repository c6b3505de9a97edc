// Rebuilding a kept JSON list from the changes sent since: kept elements keep their exact
// bytes, sent ones are taken as sent, and whatever does not add up gives nothing.
#include "general/list_changes.h"

#include <QTest>

// A change list holds two kinds of element: a pair of username and id stands for a kept element,
// and an object is a new element sent whole.
class TestListChanges : public QObject {
    Q_OBJECT

private slots:
    void rebuildsInTheNewOrder_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<QByteArray>("rebuilt");
        // Kept bytes stay as kept (blanks, escapes, member order), even where the same
        // object would be written otherwise.
        const QByteArray kept =
            "[ {\"id\":\"a\", \"username\":\"bo\\u0062\",\"n\":[1,{\"x\":\"],\"}]},"
            "{\"username\":\"ann\",\"id\":\"b\"} ]";
        // The pair bob and a must find the element whose name is written with an escape, so names
        // are compared decoded while the bytes are copied raw. The text holding a bracket and a
        // comma would mislead a search for the element's end that ignored quotes.
        QTest::newRow("reordered, one new")
            << kept
            << QByteArray("[[\"ann\",\"b\"],{\"id\":\"c\",\"username\":\"cy\"},[\"bob\",\"a\"]]")
            << QByteArray("[{\"username\":\"ann\",\"id\":\"b\"},{\"id\":\"c\",\"username\":\"cy\"},"
                          "{\"id\":\"a\", \"username\":\"bo\\u0062\",\"n\":[1,{\"x\":\"],\"}]}]");
        // Blanks around the changes do no harm. An element that no pair names is dropped.
        QTest::newRow("one left out") << kept << QByteArray(" [ [\"bob\",\"a\"] ] ")
                                      << QByteArray("[{\"id\":\"a\", \"username\":\"bo\\u0062\","
                                                    "\"n\":[1,{\"x\":\"],\"}]}]");
        // An empty change list is a valid answer, not a failure.
        QTest::newRow("all gone") << kept << QByteArray("[]") << QByteArray("[]");
        QTest::newRow("from an empty list")
            << QByteArray("[]") << QByteArray("[{\"id\":\"z\"}]") << QByteArray("[{\"id\":\"z\"}]");
    }

    void rebuildsInTheNewOrder()
    {
        QFETCH(QByteArray, kept);
        QFETCH(QByteArray, changes);
        QFETCH(QByteArray, rebuilt);
        QString why;
        const auto result = ListChanges::apply(kept, changes, &why);
        QVERIFY2(result, qPrintable(why));
        QCOMPARE(*result, rebuilt);
    }

    void refusesWhatDoesNotAddUp_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QByteArray>("changes");
        const QByteArray kept =
            "[{\"username\":\"ann\",\"id\":\"a\"},{\"username\":\"bob\",\"id\":\"b\"}]";
        // Both texts occur in the kept list, but in different elements: a pair must match within
        // one.
        QTest::newRow("name not kept") << kept << QByteArray("[[\"ann\",\"b\"]]");
        // Two elements fit the pair, so the choice would be open even though they are equal.
        QTest::newRow("name kept twice")
            << QByteArray(
                   "[{\"username\":\"ann\",\"id\":\"a\"},{\"username\":\"ann\",\"id\":\"a\"}]")
            << QByteArray("[[\"ann\",\"a\"]]");
        QTest::newRow("name of three") << kept << QByteArray("[[\"ann\",\"a\",\"x\"]]");
        QTest::newRow("name not texts") << kept << QByteArray("[[\"ann\",1]]");
        QTest::newRow("element neither") << kept << QByteArray("[\"ann\"]");
        QTest::newRow("changes not a list") << kept << QByteArray("{\"a\":1}");
        QTest::newRow("changes cut off") << kept << QByteArray("[[\"ann\",\"a\"],{\"id\":\"");
        QTest::newRow("changes two lists") << kept << QByteArray("[][]");
        QTest::newRow("changes empty element") << kept << QByteArray("[[\"ann\",\"a\"],,]");
        // The brackets balance and just the colon is missing, so finding where an object ends is
        // not enough to accept it.
        QTest::newRow("changes invalid inside") << kept << QByteArray("[{\"id\" 1}]");
        QTest::newRow("kept not a list") << QByteArray("{}") << QByteArray("[]");
        // The first 20 bytes end just after the quote that opens the second member's name. The
        // kept list is checked even when nothing is taken from it.
        QTest::newRow("kept cut off") << kept.left(20) << QByteArray("[]");
    }

    void refusesWhatDoesNotAddUp()
    {
        QFETCH(QByteArray, kept);
        QFETCH(QByteArray, changes);
        QString why;
        QVERIFY(!ListChanges::apply(kept, changes, &why));
        // A refusal has to come with a reason.
        QVERIFY(!why.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestListChanges)
#include "test_list_changes.moc"
