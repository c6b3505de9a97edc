// The MoTeC log record: what it reads from a file name, and its age text.
#include "domain/motec_log.h"

#include <QCryptographicHash>
#include <QTest>

// Checks what Motec_log::fromPath reads out of a path and how the record words its age. Qt Test
// runs each "_data" slot first and then calls the slot of the same name once per row, so the
// column names given to addColumn must match those used in QFETCH and QTEST. The paths are plain
// strings; the tests create no file behind them.
class TestMotecLog : public QObject {
    Q_OBJECT
private slots:
    void fromFileName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("car");
        QTest::addColumn<QDateTime>("date");
        // A default QDateTime is invalid, and Qt treats two invalid ones as equal, so these rows
        // expect getDT() to give an invalid date.
        const QDateTime none;
        QTest::newRow("game name")
            << "Kyalami-audi_r8_lms_evo-14-2021.12.09-20.33.58.ld"
            << "Kyalami"
            << "audi_r8_lms_evo" << QDateTime(QDate(2021, 12, 9), QTime(20, 33, 58));
        QTest::newRow("lower case track")
            << "nurburgring-porsche_991ii_gt3_r-0-2023.03.05-14.52.09.ld"
            << "nurburgring"
            << "porsche_991ii_gt3_r" << QDateTime(QDate(2023, 3, 5), QTime(14, 52, 9));
        QTest::newRow("one field") << "session.ld"
                                   << ""
                                   << "" << none;
        // With only two fields the car is the last one and keeps its ".ld" ending.
        QTest::newRow("two fields") << "Spa-bmw_m4_gt3.ld"
                                    << "Spa"
                                    << "bmw_m4_gt3.ld" << none;
        QTest::newRow("no date") << "Spa-bmw_m4_gt3-5-x-y.ld"
                                 << "Spa"
                                 << "bmw_m4_gt3" << none;
        // Only the month is out of range: the date becomes invalid as a whole, while track and car
        // are still read.
        QTest::newRow("month 13") << "Spa-bmw_m4_gt3-5-2024.13.10-18.59.58.ld"
                                  << "Spa"
                                  << "bmw_m4_gt3" << none;
    }
    void fromFileName()
    {
        QFETCH(QString, file);
        const auto log = Motec_log::fromPath(QStringLiteral("/games/MoTeC/") + file);
        QTEST(log->track, "track");
        QTEST(log->car, "car");
        QCOMPARE(log->name, file);
        QCOMPARE(*log->path, QStringLiteral("/games/MoTeC/") + file);
        QVERIFY(!log->setupId);
        // The id is the MD5 of the bare file name, so the folder plays no part in it.
        QCOMPARE(log->id.toLatin1(),
                 QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Md5).toHex());
        QTEST(log->getDT(), "date");
    }

    void age_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << qint64(30) << "0 minute ago";
        QTest::newRow("90 seconds") << qint64(90) << "1 minute ago";
        QTest::newRow("2 minutes") << qint64(120) << "2 minutes ago";
        // 86340 seconds is one minute short of a day, so the text stays in hours, and 23.98 is cut
        // to 23 rather than rounded up.
        QTest::newRow("23h59") << qint64(23 * 3600 + 59 * 60) << "23 hours ago";
        QTest::newRow("one hour") << qint64(3600) << "1 hour ago";
        QTest::newRow("1 day 1 hour") << qint64(25 * 3600) << "1 day ago";
        QTest::newRow("47 hours") << qint64(47 * 3600) << "1 day ago";
        QTest::newRow("2 days") << qint64(48 * 3600) << "2 days ago";
    }
    void age()
    {
        QFETCH(qint64, secondsAgo);
        const auto log =
            Motec_log::fromPath(QStringLiteral("Spa-bmw_m4_gt3-5-2024.09.10-18.59.58.ld"));
        // Counting "now" from the record's own date keeps the wall clock out of the result.
        const QDateTime now = log->getDT().addSecs(secondsAgo);
        QTEST(log->getHumanName(now), "text");
    }

    void ageWithoutDateAndShownNames()
    {
        // The name splits into two fields and has no date, which leads to the "age unknown" text
        // and leaves ".LD" in the car shown.
        const auto log =
            Motec_log::fromPath(QStringLiteral("red_bull_ring-mclaren_720s_gt3_evo.ld"));
        QCOMPARE(log->getHumanName(), QStringLiteral("age unknown"));
        QCOMPARE(log->getHumanTrack(), QStringLiteral("RED BULL RING"));
        QCOMPARE(log->getHumanCar(), QStringLiteral("MCLAREN 720S GT3 EVO.LD"));
    }
};

QTEST_GUILESS_MAIN(TestMotecLog)
#include "test_motec_log.moc"
