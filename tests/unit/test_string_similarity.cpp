// The Sørensen–Dice rating and best match used to pick a track image.
#include "general/string_similarity.h"

#include <QTest>

// Feeds two tables of strings through StringSimilarity and compares the results with known values.
// Qt Test runs the _data slot first, then the slot of the same name once for each row, where
// QFETCH reads the columns by name. Ratings are checked in both argument orders, and best matches
// as indexes into the candidate list, with -1 for an empty list.
class TestStringSimilarity : public QObject {
    Q_OBJECT
private slots:
    void rating_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("rating");
        QTest::newRow("equal") << "monza"
                               << "monza" << 1.0;
        QTest::newRow("equal after white space goes") << "red bull"
                                                      << "redbull" << 1.0;
        // A single character forms no bigram, so nothing can be shared and the rating is 0.
        QTest::newRow("one character") << "a"
                                       << "ab" << 0.0;
        QTest::newRow("empty") << ""
                               << "ab" << 0.0;
        QTest::newRow("nothing shared") << "ab"
                                        << "cd" << 0.0;
        // night: ni ig gh ht; nacht: na ac ch ht -> 2*1/8
        QTest::newRow("one of four") << "night"
                                     << "nacht" << 0.25;
        // Spa: Sp pa; spa: sp pa -> 2*1/4.
        QTest::newRow("letter case counts") << "Spa"
                                            << "spa" << 0.5;
        // aaaa: aa x3; aa: aa x1 -> shared min(3,1) = 1 -> 2/4
        QTest::newRow("repeated bigrams count once each") << "aaaa"
                                                          << "aa" << 0.5;
    }
    void rating()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, rating);
        QCOMPARE(StringSimilarity::compareTwoStrings(a, b), rating);
        QCOMPARE(StringSimilarity::compareTwoStrings(b, a), rating);
    }

    void bestMatch_data()
    {
        QTest::addColumn<QString>("track");
        QTest::addColumn<QStringList>("assets");
        QTest::addColumn<int>("best");
        // The better match for monza stands second, so an answer of 1 can't come from falling back
        // to the first.
        const QStringList pair{QStringLiteral("tracks/misano.png"),
                               QStringLiteral("tracks/monza.png")};
        QTest::newRow("monza over misano") << "monza" << pair << 1;
        QTest::newRow("nothing shared: the first") << QStringLiteral("xq") << pair << 0;
        QTest::newRow("equal ratings: the earlier")
            << QStringLiteral("ab")
            << QStringList{QStringLiteral("tracks/ab1.png"), QStringLiteral("tracks/ab2.png")} << 0;
        QTest::newRow("no candidates") << "monza" << QStringList() << -1;
    }
    void bestMatch()
    {
        QFETCH(QString, track);
        QFETCH(QStringList, assets);
        QFETCH(int, best);
        // QCOMPARE wants the same type on both sides, hence the cast to the column's int.
        QCOMPARE(int(StringSimilarity::bestMatch(track, assets)), best);
    }
};

QTEST_GUILESS_MAIN(TestStringSimilarity)
#include "test_string_similarity.moc"
