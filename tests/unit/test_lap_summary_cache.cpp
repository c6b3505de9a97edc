// Lap figures read from real log pairs in a temporary folder: the generator's pairs read
// back as the sessions it drove, damaged pairs give no figures, and the cache reads a log
// again only when its files changed, writing one log line per log without figures.
#include "domain/motec_log.h"
#include "gendata.h"
#include "log_capture.h"
#include "logic/lap_summary_cache.h"
#include "logic/lap_summary_reader.h"
#include "logic/ld_header.h"
#include "logic/ldx_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <qcoro/qcorotask.h>

namespace {

// Generated log pairs in a fresh home; the .ld paths, newest name last.
struct Logs {
    // The folder and the files in it are deleted with this member, so the paths hold good no
    // longer than the Logs object. Each test keeps it alive until its last read.
    QTemporaryDir home;
    QString folder;
    QStringList paths;

    // Setups and odd entries are switched off, so the home holds the log pairs asked for. The
    // generator reports bare file names, and the folder is put in front to give full paths.
    explicit Logs(int pairs, int ldBytes = 4096)
    {
        gendata::Options options;
        options.home = QFile::encodeName(home.path()).toStdString();
        options.setups = 0;
        options.oddEntries = false;
        options.motecPairs = pairs;
        options.motecBytes = ldBytes;
        options.seed = 5;
        const gendata::Summary summary = gendata::generate(options);
        folder = QString::fromStdString(summary.motecFolder.string());
        for (const std::string &name : summary.motecLogs)
            paths.append(folder + u'/' + QString::fromStdString(name));
    }
};

// A QVERIFY that fails here ends this helper, not the test that called it, though the test is
// still marked as failed. The bytes are on disk on return, because QFile flushes and closes when
// it goes out of scope.
void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(bytes);
}

// QFile resizes by name, so the file need not be opened first.
void truncate(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.resize(size));
}

} // namespace

// Each slot, and each row of the data-driven one, builds its own Logs, so damage done to a pair
// cannot reach another test.
class TestLapSummaryCache : public QObject {
    Q_OBJECT
private slots:
    void generatedLogsReadBackAsTheirSessions()
    {
        // .ld files of 64 bytes asked for: the header makes them larger.
        const Logs logs(25, 64);
        for (const QString &path : logs.paths) {
            const LapRead read = LapSummaryReader::read(path);
            QVERIFY2(read.summary, qPrintable(path + QStringLiteral(": ") + read.problem));
            const LapSummary &s = *read.summary;
            // The expected venue, car and date come from Motec_log::fromPath, which is given
            // nothing but the path, while the summary comes from the reader.
            const auto log = Motec_log::fromPath(path);
            QCOMPARE(s.venue, log->track);
            QCOMPARE(s.vehicle, log->car);
            QCOMPARE(s.date, log->getDT());
            // Logs does not keep who drove which session, so the check is that the driver is one
            // of the generator's names.
            QVERIFY(std::find(gendata::driverNames().begin(), gendata::driverNames().end(),
                              s.driver.toStdString()) != gendata::driverNames().end());

            QVERIFY2(s.timedLaps() >= 5 && s.timedLaps() <= 30, qPrintable(path));
            // Two laps carry no time. Since the first timed lap is lap 2, one of them comes before
            // the timed laps and the other after: 5 timed laps make 7 in all.
            QCOMPARE(s.laps, s.timedLaps() + 2);
            const qint64 typical = gendata::typicalLapMs(log->track.toStdString());
            // Both bounds are exclusive: with a typical lap of 100000 ms, a lap must take more
            // than 95000 ms and less than 120000 ms.
            for (const qint64 lap : s.timesMs)
                QVERIFY2(lap > typical * 0.95 && lap < typical * 1.2,
                         qPrintable(QStringLiteral("%1: lap of %2 ms").arg(path).arg(lap)));
            // The details the game writes agree with the beacons.
            const auto best = std::min_element(s.timesMs.begin(), s.timesMs.end());
            QCOMPARE(s.bestMs, *best);
            // Index 0 is lap 2, hence the offset. For times of 101000, 99500 and 100200 ms the
            // best is at index 1, so lap 3. min_element gives the first of equal times, so a tie
            // must name the earlier lap.
            QCOMPARE(s.bestLap, int(best - s.timesMs.begin()) + 2);
        }
    }

    void damagedPairsHaveNoFigures_data()
    {
        QTest::addColumn<QString>("damage");
        // A piece of the expected text, looked for with contains, so the rest of the message may
        // vary.
        QTest::addColumn<QString>("problem");
        QTest::newRow("no .ldx") << "remove ldx"
                                 << "the .ldx cannot be read";
        QTest::newRow("no .ld") << "remove ld"
                                << "the .ld cannot be read";
        QTest::newRow(".ldx over 1 MiB") << "grow ldx"
                                         << "the .ldx is larger than 1 MiB";
        QTest::newRow(".ldx cut short") << "cut ldx"
                                        << "the .ldx is not well-formed XML";
        QTest::newRow(".ld cut inside its header") << "cut ld"
                                                   << "the .ld header is short";
        QTest::newRow(".ld cut before its data") << "cut ld to header"
                                                 << "points past the end";
    }
    void damagedPairsHaveNoFigures()
    {
        QFETCH(QString, damage);
        QFETCH(QString, problem);
        const Logs logs(1);
        const QString ld = logs.paths.first();
        const QString ldx = LapSummaryReader::ldxPathOf(ld);
        // The pair must read well before it is damaged. Otherwise a failure below could have
        // another cause.
        QVERIFY(LapSummaryReader::read(ld).summary);
        // The names must match the rows above: an unknown one would leave the pair whole and fail
        // the check for a missing summary. The grown .ldx gets an XML comment after its end, which
        // is still legal XML, so its size is the sole reason to refuse it. The last cut keeps the
        // full header and drops all that follows.
        if (damage == QStringLiteral("remove ldx"))
            QVERIFY(QFile::remove(ldx));
        else if (damage == QStringLiteral("remove ld"))
            QVERIFY(QFile::remove(ld));
        else if (damage == QStringLiteral("grow ldx"))
            append(ldx, "<!--" + QByteArray(LdxReader::kMaxBytes, ' ') + "-->");
        else if (damage == QStringLiteral("cut ldx"))
            truncate(ldx, QFileInfo(ldx).size() / 2);
        else if (damage == QStringLiteral("cut ld"))
            truncate(ld, 0x100);
        else if (damage == QStringLiteral("cut ld to header"))
            truncate(ld, LdHeader::kBytes);

        const LapRead read = LapSummaryReader::read(ld);
        QVERIFY(!read.summary);
        QVERIFY2(read.problem.contains(problem), qPrintable(read.problem));
        // The log line names the file without its folder.
        QCOMPARE(LapSummaryReader::problemLine(ld, read.problem),
                 QStringLiteral("no lap data for ") + QFileInfo(ld).fileName() +
                     QStringLiteral(": ") + read.problem);
    }

    void theCacheReadsALogAgainOnlyWhenItsFilesChanged()
    {
        const Logs logs(2);
        const QString ld = logs.paths.first();
        const QString ldx = LapSummaryReader::ldxPathOf(ld);
        LapSummaryCache cache;
        bool readNow = false;
        // readNow reports whether this call went to the files or was answered from the cache.
        const LapRead first = cache.summaryOf(ld, &readNow);
        QVERIFY(first.summary);
        QVERIFY(readNow);
        QCOMPARE(cache.summaryOf(ld, &readNow).summary, first.summary);
        QVERIFY(!readNow);

        // The game wrote one beacon more to the .ldx.
        QFile file(ldx);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        const qsizetype end = text.indexOf("    </MarkerGroup>");
        text.insert(end, "     <Marker ClassName=\"BCN\" Time=\"9.99000000000000000e+09\"/>\n");
        // The file is rewritten in full and closed before the cache is asked, since buffered bytes
        // might not be on disk until then.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        const LapRead grown = cache.summaryOf(ld, &readNow);
        QVERIFY(readNow);
        QVERIFY(grown.summary);
        // One more beacon ends one more lap, so the count of timed laps grows by one.
        QCOMPARE(grown.summary->timedLaps(), first.summary->timedLaps() + 1);

        // A new modification time alone is a change too.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The time can be set on an open file alone, and ReadWrite opens it without touching its
        // content. An hour back is a clear difference on a file system with coarse times, and
        // shows that an older time counts as a change as well.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
        file.close();
        cache.summaryOf(ld, &readNow);
        QVERIFY(readNow);

        // So is the .ld; and the .ldx going away leaves the log without figures.
        append(ld, "more channel data");
        cache.summaryOf(ld, &readNow);
        QVERIFY(readNow);
        QVERIFY(QFile::remove(ldx));
        QVERIFY(!cache.summaryOf(ld, &readNow).summary);
        QVERIFY(readNow);
        // A failed read is remembered too: with nothing changed since, the second call gives no
        // figures without reading.
        QVERIFY(!cache.summaryOf(ld, &readNow).summary);
        QVERIFY(!readNow);
    }

    void manyLogsAtOnceLogEachLogWithoutFiguresOnce()
    {
        Logs logs(30);
        const QString noLdx = logs.paths[3];
        const QString shortLd = logs.paths[7];
        QVERIFY(QFile::remove(LapSummaryReader::ldxPathOf(noLdx)));
        truncate(shortLd, 100);

        LogCapture log;
        LapSummaryCache cache;
        // The test is no coroutine, so waitFor runs an event loop until the task is done.
        const auto summaries = QCoro::waitFor(cache.summariesOf(logs.paths));
        QCOMPARE(summaries.size(), logs.paths.size());
        for (const QString &path : logs.paths) {
            // Checked first, because a missing key would give an empty summary and pass for a log
            // without figures.
            QVERIFY(summaries.contains(path));
            QCOMPARE(summaries[path], LapSummaryReader::read(path).summary);
        }
        QVERIFY(!summaries[noLdx]);
        QVERIFY(!summaries[shortLd]);
        const QStringList lines = log.startingWith(QStringLiteral("no lap data for "));
        // The loop above has read both damaged logs again through LapSummaryReader, yet there are
        // still two lines: the cache writes them, not the reader.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.contains(
            LapSummaryReader::problemLine(shortLd, QStringLiteral("the .ld header is short"))));
        // An empty problem gives the line up to its reason, so this compares the beginning alone.
        QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
            return line.startsWith(LapSummaryReader::problemLine(noLdx, {}));
        }));

        // Asked again, nothing is read and nothing logged; the logs not asked are dropped.
        log.clear();
        QCOMPARE(QCoro::waitFor(cache.summariesOf(logs.paths)), summaries);
        QVERIFY(log.startingWith(QStringLiteral("no lap data for ")).isEmpty());
        // Both damaged logs, at 3 and 7, are among these ten, and they count as entries like the
        // others.
        const QStringList some = logs.paths.mid(0, 10);
        QCOMPARE(QCoro::waitFor(cache.summariesOf(some)).size(), 10);
        QCOMPARE(cache.size(), 10);
        QVERIFY(QCoro::waitFor(cache.summariesOf({})).isEmpty());
        QCOMPARE(cache.size(), 0);
    }

    void theCacheMayGoWhileItReads()
    {
        const Logs logs(40);
        auto cache = std::make_unique<LapSummaryCache>();
        // A QCoro task starts when it is called, so reading is under way when the cache is
        // destroyed. The task must still finish and answer for each path without its cache.
        auto task = cache->summariesOf(logs.paths);
        cache.reset();
        QCOMPARE(QCoro::waitFor(std::move(task)).size(), logs.paths.size());
    }
};

QTEST_GUILESS_MAIN(TestLapSummaryCache)
#include "test_lap_summary_cache.moc"
