// Folder names of real libraries and the game track each one stands for.
#include "logic/track_names.h"

#include <QSet>
#include <QTest>

class TestTrackNames : public QObject {
    Q_OBJECT
private slots:
    void variants_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("track"); // "" for none

        // The game's own names, and the lower-case names of older versions.
        QTest::newRow("Spa") << "Spa"
                             << "Spa";
        QTest::newRow("spa") << "spa"
                             << "Spa";
        QTest::newRow("SPA") << "SPA"
                             << "Spa";
        QTest::newRow("hungaroring") << "hungaroring"
                                     << "Hungaroring";
        QTest::newRow("laguna_seca") << "laguna_seca"
                                     << "Laguna_Seca";
        QTest::newRow("cota") << "cota"
                              << "cota";
        // Blanks, hyphens and no separator at all for underscores.
        QTest::newRow("Red Bull Ring") << "Red Bull Ring"
                                       << "red_bull_ring";
        QTest::newRow("red-bull-ring") << "red-bull-ring"
                                       << "red_bull_ring";
        QTest::newRow("RedBullRing") << "RedBullRing"
                                     << "red_bull_ring";
        QTest::newRow("Paul Ricard") << "Paul Ricard"
                                     << "Paul_Ricard";
        QTest::newRow("blanks around") << "  monza "
                                       << "monza";
        // Diacritics, and the umlaut written out.
        QTest::newRow("Nürburgring") << "Nürburgring"
                                     << "nurburgring";
        QTest::newRow("Nuerburgring") << "Nuerburgring"
                                      << "nurburgring";
        QTest::newRow("Nürburgring 24h") << "Nürburgring 24h"
                                         << "nurburgring_24h";
        QTest::newRow("decomposed ü") << QStringLiteral("Nu\u0308rburgring") << "nurburgring";
        // Suffixes and full names of the same circuit.
        QTest::newRow("Donington Park") << "Donington Park"
                                        << "donington";
        QTest::newRow("donington_park") << "donington_park"
                                        << "donington";
        QTest::newRow("Oulton Park") << "Oulton Park"
                                     << "oulton_park";
        QTest::newRow("Oulton") << "Oulton"
                                << "oulton_park";
        QTest::newRow("Kyalami Circuit") << "Kyalami Circuit"
                                         << "Kyalami";
        QTest::newRow("Spa-Francorchamps") << "Spa-Francorchamps"
                                           << "Spa";
        QTest::newRow("Circuit of the Americas") << "Circuit of the Americas"
                                                 << "cota";
        QTest::newRow("Bathurst") << "Bathurst"
                                  << "mount_panorama";
        QTest::newRow("Brands Hatch") << "Brands Hatch"
                                      << "brands_hatch";
        QTest::newRow("Mount Panorama") << "Mount Panorama"
                                        << "mount_panorama";
        // Near-names that are other tracks, or no track of the game: none.
        QTest::newRow("nurburgring_24h stays apart") << "nurburgring_24h"
                                                     << "nurburgring_24h";
        QTest::newRow("nurburgring_nordschleife") << "nurburgring_nordschleife"
                                                  << "";
        QTest::newRow("brands_hatch_indy") << "brands_hatch_indy"
                                           << "";
        QTest::newRow("brands") << "brands"
                                << "";
        QTest::newRow("mount") << "mount"
                               << "";
        QTest::newRow("panorama") << "panorama"
                                  << "";
        QTest::newRow("spa_2") << "spa_2"
                               << "";
        QTest::newRow("spa old") << "spa old"
                                 << "";
        QTest::newRow("park alone") << "park"
                                    << "";
        QTest::newRow("only separators") << "_ -"
                                         << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void variants()
    {
        QFETCH(QString, folder);
        QFETCH(QString, track);
        const std::optional<QString> found = TrackNames::canonical(folder);
        QCOMPARE(found.value_or(QString()), track);
        // Listed under the game's name, or under itself when it names no track of the game.
        QCOMPARE(TrackNames::groupOf(folder), track.isEmpty() ? folder : track);
    }

    // Every name of the game maps onto itself, in each case it is met in, and no two of them
    // onto the same track.
    void theGamesNamesAreTheirOwnTracks()
    {
        const QStringList &all = TrackNames::all();
        QCOMPARE(all.size(), 25);
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
        for (const QString &name : all) {
            QCOMPARE(TrackNames::canonical(name).value_or(QString()), name);
            QCOMPARE(TrackNames::canonical(name.toLower()).value_or(QString()), name);
            QCOMPARE(TrackNames::canonical(name.toUpper()).value_or(QString()), name);
        }
    }
};

QTEST_GUILESS_MAIN(TestTrackNames)
#include "test_track_names.moc"
