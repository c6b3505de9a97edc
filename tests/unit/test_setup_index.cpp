// The lookup of equal setups: what counts as equal, the order of equal entries, and
// following the list it is asked about.
#include "logic/setup_index.h"
#include "setup_helpers.h"

#include <QTest>

namespace {

// The text holds line breaks and tabs, so that the rows below can change nothing but the line ends
// or add a single one.
const QString kContent =
    QStringLiteral("{\n\t\"carName\": \"bmw_m4_gt3\",\n\t\"brakeBias\": 12\n}");

// The list stays changeable behind the shared pointer, which followsTheListItIsAskedAbout() uses
// to append to it while the index knows it.
std::shared_ptr<SetupList> listOf(SetupList setups)
{
    return std::make_shared<SetupList>(std::move(setups));
}

} // namespace

class TestSetupIndex : public QObject {
    Q_OBJECT
private slots:
    void equalSetups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("firstId"); // empty: none is equal
        // Two entries of the list match here, "first" and "second"; the earlier one is the answer.
        QTest::newRow("same texts") << "q.json" << kContent << "monza"
                                    << "first";
        // Names are compared with case, also where the file system would take both for the same
        // file.
        QTest::newRow("name in another case") << "Q.json" << kContent << "monza"
                                              << "";
        QTest::newRow("another track") << "q.json" << kContent << "spa" << QStringLiteral("");
        QTest::newRow("one more character of content")
            << QStringLiteral("q.json") << kContent + QStringLiteral("\n")
            << QStringLiteral("monza") << QStringLiteral("");
        // All three line breaks change to CRLF. Line ends are not evened out before comparing, so
        // a file saved with other line ends is another setup.
        QTest::newRow("content with CRLF")
            << QStringLiteral("q.json")
            << QString(kContent).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))
            << QStringLiteral("monza") << QStringLiteral("");
        // The car is changed inside the content, since makeSetup() is given no car of its own.
        QTest::newRow("another car")
            << QStringLiteral("q.json")
            << QString(kContent).replace(QStringLiteral("bmw"), QStringLiteral("audi"))
            << QStringLiteral("monza") << QStringLiteral("");
        QTest::newRow("only the second track") << "q.json" << kContent << "imola"
                                               << "imola";
    }
    void equalSetups()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, track);
        QFETCH(QString, firstId);
        // The list opens with an entry that differs only in its name, so an answer that simply
        // took the head of the list would fail.
        const auto list = listOf({makeSetup(QStringLiteral("other.json"), kContent,
                                            QStringLiteral("monza"), QStringLiteral("other")),
                                  makeSetup(QStringLiteral("q.json"), kContent,
                                            QStringLiteral("monza"), QStringLiteral("first")),
                                  makeSetup(QStringLiteral("q.json"), kContent,
                                            QStringLiteral("imola"), QStringLiteral("imola")),
                                  makeSetup(QStringLiteral("q.json"), kContent,
                                            QStringLiteral("monza"), QStringLiteral("second"))});
        SetupIndex index;
        // No id is passed for the setup asked about, so a match has to come from name, content and
        // track.
        const auto asked = makeSetup(name, content, track);
        const SetupPtr first = index.firstEqual(list, *asked);
        // No match is a null pointer, turned into an empty text here to fit the rows that expect
        // none.
        QCOMPARE(first ? first->id : QString(), firstId);
        QCOMPARE(index.anyEqual(list, *asked), !firstId.isEmpty());
    }

    // "second" is found only if the search goes on after "first" fails the condition. "spa" meets
    // its condition but lies on another track, so it must not count: equality and condition have
    // to hold for the same entry.
    void theConditionLooksAtEveryEqualSetup()
    {
        const auto list = listOf({makeSetup(QStringLiteral("q.json"), kContent,
                                            QStringLiteral("monza"), QStringLiteral("first")),
                                  makeSetup(QStringLiteral("q.json"), kContent,
                                            QStringLiteral("spa"), QStringLiteral("spa")),
                                  makeSetup(QStringLiteral("q.json"), kContent,
                                            QStringLiteral("monza"), QStringLiteral("second"))});
        SetupIndex index;
        const auto asked = makeSetup(QStringLiteral("q.json"), kContent, QStringLiteral("monza"));
        QVERIFY(index.anyEqual(list, *asked,
                               [](const Setup &s) { return s.id == QStringLiteral("second"); }));
        QVERIFY(!index.anyEqual(list, *asked,
                                [](const Setup &s) { return s.id == QStringLiteral("spa"); }));
    }

    void aLongListWithTwinsAnswersInListOrder()
    {
        // Enough setups that table slots collide and probe sequences run into each other.
        SetupList setups;
        // The names repeat after 1500, so entries k and k + 1500 are twins. For k = 7 both are
        // "n7.json" with ids "7" and "1507": firstEqual() has to give "7", and the condition has
        // to reach "1507".
        for (int i = 0; i < 3000; ++i)
            setups.append(makeSetup(QStringLiteral("n%1.json").arg(i % 1500), kContent,
                                    QStringLiteral("monza"), QString::number(i)));
        const auto list = listOf(setups);
        SetupIndex index;
        for (int k = 0; k < 1500; ++k) {
            const auto asked =
                makeSetup(QStringLiteral("n%1.json").arg(k), kContent, QStringLiteral("monza"));
            const SetupPtr first = index.firstEqual(list, *asked);
            QVERIFY(first);
            QCOMPARE(first->id, QString::number(k));
            const QString twin = QString::number(k + 1500);
            QVERIFY(index.anyEqual(list, *asked, [&](const Setup &s) { return s.id == twin; }));
            // No entry has a name starting with "m", so this search has to end without a match
            // even where the table is crowded.
            QVERIFY(!index.firstEqual(list, *makeSetup(QStringLiteral("m%1.json").arg(k), kContent,
                                                       QStringLiteral("monza"))));
        }
    }

    void followsTheListItIsAskedAbout()
    {
        // One index answers all the questions below, so whatever it keeps from one list must not
        // leak into the answers for the next.
        SetupIndex index;
        const auto a = makeSetup(QStringLiteral("a.json"), kContent, QStringLiteral("monza"));
        const auto b = makeSetup(QStringLiteral("b.json"), kContent, QStringLiteral("monza"));
        QVERIFY(!index.anyEqual(nullptr, *a));

        auto list = listOf({a});
        QVERIFY(index.anyEqual(list, *a) && !index.anyEqual(list, *b));
        // The pointer is the same as before and only the list behind it has grown, so comparing
        // pointers alone would miss the new entry.
        list->append(b); // grown in place
        QVERIFY(index.anyEqual(list, *b));
        list = listOf({b}); // replaced
        QVERIFY(!index.anyEqual(list, *a) && index.anyEqual(list, *b));
        // The last list did hold b. A null list has to give no match instead of an answer kept
        // from that list.
        QVERIFY(!index.anyEqual(nullptr, *b));
    }
};

QTEST_GUILESS_MAIN(TestSetupIndex)
#include "test_setup_index.moc"
