// The lap figures of a MoTeC log: what the .ldx's beacons and details give, what the .ld
// header gives and refuses, the JSON form that travels with an upload, and the texts.
#include "domain/lap_summary.h"
#include "logic/lap_summary_json.h"
#include "logic/ld_header.h"
#include "logic/ldx_reader.h"
#include "motec_pair.h"

#include <QTest>
#include <QtEndian>

using Times = QList<qint64>;

namespace {

// The time goes in as given, unescaped and unchecked, so that a case can pass blanks, words or
// "nan". Another className makes a marker that must not count as a beacon.
QByteArray bcn(const QByteArray &time, const QByteArray &className = "BCN")
{
    return "     <Marker Version=\"100\" ClassName=\"" + className +
           "\" Name=\"Manual.1\" Flags=\"77\" Time=\"" + time + "\"/>\n";
}

QByteArray detail(const QByteArray &id, const QByteArray &value)
{
    return "   <String Id=\"" + id + "\" Value=\"" + value + "\"/>\n";
}

// The three entries are written even for empty arguments: "" gives an entry with an empty value,
// not a missing one.
QByteArray details(const QByteArray &total, const QByteArray &fastestTime,
                   const QByteArray &fastestLap)
{
    return "  <Details>\n" + detail("Total Laps", total) + detail("Fastest Time", fastestTime) +
           detail("Fastest Lap", fastestLap) + "  </Details>\n";
}

// An .ldx in the game's layout with these markers in its beacon group and these details.
QByteArray ldx(const QByteArray &markers, const QByteArray &detailsBlock = {},
               const QByteArray &groupName = "Beacons")
{
    // The XML declaration with its line break is 22 bytes long. The case with a document type cuts
    // off exactly these with mid(22) and puts its own beginning in front, so a change here needs
    // one there.
    return "<?xml version=\"1.0\"?>\n"
           "<LDXFile Locale=\"English_United Kingdom.1252\" DefaultLocale=\"C\" Version=\"1.6\">\n"
           " <Layers>\n  <Layer>\n   <MarkerBlock>\n    <MarkerGroup Name=\"" +
           groupName + "\" Index=\"3\">\n" + markers +
           "    </MarkerGroup>\n   </MarkerBlock>\n  </Layer>\n" + detailsBlock +
           " </Layers>\n</LDXFile>\n";
}

// Out lap 127.033 s, then laps of 107.500, 106.900 and 108.200 s, then the in lap.
const QByteArray b1 = bcn("1.27033000000000000e+08");
const QByteArray b2 = bcn("2.34533000000000000e+08");
const QByteArray b3 = bcn("3.41433000000000000e+08");
const QByteArray b4 = bcn("4.49633000000000000e+08");
// In milliseconds, while the markers are in microseconds: 234533000 - 127033000 is 107500000, or
// 107500 ms. Four beacons make five laps, because the stretch before the first and the one after
// the last count as laps without a time. The out lap is lap 1, so the fastest time, 106900, at
// index 1, belongs to lap 3.
const Times baseTimes = {107500, 106900, 108200};

// An .ld header as the layout places its fields.
struct Header {
    quint32 marker = 0x40;
    // The pointers are offsets in the file. With the file size of 4096 that the cases pass, 2048,
    // 2304 and 1826 lie inside it, although bytes() builds no more than the first 1826 bytes.
    quint32 metadata = 0x800;
    quint32 data = 0x900;
    quint32 events = 0x722;
    // The day comes first: the cases expect 9 March 2024.
    QByteArray date = "09/03/2024";
    QByteArray time = "14:05:00";
    QByteArray driver = "Marta Rossi";
    QByteArray vehicle = "bmw_m4_gt3";
    QByteArray venue = "Spa";
    // Differs from vehicle, so that a case can see which of the two fields was read.
    QByteArray secondVehicle = "bmw_m4_gt3_2";
    qsizetype size = 0x722;

    QByteArray bytes() const
    {
        // Zero-filled, so a text shorter than its field is followed by zeros and an empty one
        // leaves the field blank.
        QByteArray out(size, '\0');
        // Written as little-endian whatever the machine's own order. A word that would not fit
        // completely is left out, which keeps a small size from writing past the end.
        const auto word = [&out](qsizetype at, quint32 value) {
            if (at + 4 <= out.size())
                qToLittleEndian(value, out.data() + at);
        };
        // Replaces as many bytes as the value has, where it fits, so the array keeps its length
        // and the later fields their offsets.
        const auto text = [&out](qsizetype at, const QByteArray &value) {
            if (at < out.size())
                out.replace(at, qMin(value.size(), out.size() - at), value);
        };
        word(0x000, marker);
        word(0x008, metadata);
        word(0x00C, data);
        word(0x024, events);
        text(0x05E, date);
        text(0x07E, time);
        text(0x09E, driver);
        text(0x0CE, vehicle);
        text(0x15E, venue);
        text(0x6E2, secondVehicle);
        return out;
    }
};

} // namespace

// Lets Header be the type of a test column. The macro has to stand outside any namespace, hence
// its place after the unnamed one.
Q_DECLARE_METATYPE(Header)

class TestLapSummary : public QObject {
    Q_OBJECT
private slots:
    void ldxShapes_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("laps"); // 0: no figures
        QTest::addColumn<Times>("times");
        QTest::addColumn<qint64>("bestMs");
        QTest::addColumn<int>("bestLap");
        QTest::addColumn<QString>("problem"); // a part of the reason, without figures

        const QByteArray beacons = b1 + b2 + b3 + b4;
        QTest::newRow("beacons and details") << ldx(beacons, details("5", "1:46.900", "3")) << 5
                                             << baseTimes << qint64(106900) << 3 << "";
        QTest::newRow("beacons only")
            << ldx(beacons) << 5 << baseTimes << qint64(106900) << 3 << "";
        // The same instants without an exponent, with a decimal part or with blanks around them
        // must give the same laps.
        QTest::newRow("plain numbers")
            << ldx(bcn("127033000") + bcn("234533000.0") + bcn(" 341433000 ") + bcn("449633000"))
            << 5 << baseTimes << qint64(106900) << 3 << "";
        // The beacon times are rounded, not the differences: 234532500 becomes 234533 ms and
        // 341433499 becomes 341433 ms, which are 106900 apart. Rounding the difference, 106900.999
        // ms, would give 106901.
        QTest::newRow("microseconds round to milliseconds")
            << ldx(bcn("127033000") + bcn("234532500") + bcn("341433499")) << 4
            << Times{107500, 106900} << qint64(106900) << 3 << "";
        // Usable details win over the beacons: lap 2 is reported as the best although lap 3 was
        // faster by its markers.
        QTest::newRow("details name another best lap")
            << ldx(beacons, details("5", "1:47.500", "2")) << 5 << baseTimes << qint64(107500) << 2
            << "";
        // Without beacons there are no single lap times, yet the lap count and the best lap are
        // still given.
        QTest::newRow("details alone") << ldx({}, details("12", "1:47.312", "7")) << 12 << Times{}
                                       << qint64(107312) << 7 << "";
        // 1 h, 2 min and 3.4504 s are 3723.4504 s, which rounds to 3723450 ms.
        QTest::newRow("details with hours and a long fraction")
            << ldx({}, details("3", "1:02:03.4504", "2")) << 3 << Times{} << qint64(3723450) << 2
            << "";
        // Lap 9 of 5 cannot be, so the best lap is worked out from the beacons instead.
        QTest::newRow("details past the laps fall back to the beacons")
            << ldx(beacons, details("5", "1:46.900", "9")) << 5 << baseTimes << qint64(106900) << 3
            << "";
        // Three timed laps and the out lap need a count of at least 4, so the 3 is dropped and the
        // beacons' 5 stands.
        QTest::newRow("a lap count without room for the out lap is not taken")
            << ldx(beacons, details("3", "", "")) << 5 << baseTimes << qint64(106900) << 3 << "";
        QTest::newRow("unreadable details are passed over")
            << ldx(beacons, details("many", "fast", "7th")) << 5 << baseTimes << qint64(106900) << 3
            << "";
        // Without b3 two laps merge: 449633 - 234533 is 215100 ms. Three beacons then make four
        // laps.
        QTest::newRow("a missing marker makes one long lap")
            << ldx(b1 + b2 + b4) << 4 << Times{107500, 215100} << qint64(107500) << 2 << "";
        // Counted twice, the second b2 would add a sixth lap of 0 ms, which would also be the
        // fastest.
        QTest::newRow("an extra marker at the same time counts once")
            << ldx(b1 + b2 + b2 + b3 + b4) << 5 << baseTimes << qint64(106900) << 3 << "";
        // The times have to be sorted before they are subtracted, or some laps would come out
        // negative.
        QTest::newRow("markers out of order")
            << ldx(b3 + b1 + b4 + b2) << 5 << baseTimes << qint64(106900) << 3 << "";
        // These markers, at 300 s and 310 s, lie between b2 and b3 and would split lap 3 if they
        // were counted.
        QTest::newRow("other marker classes are not laps")
            << ldx(beacons + bcn("3.00000000000000000e+08", "Manual") +
                   bcn("3.10000000000000000e+08", "SEC"))
            << 5 << baseTimes << qint64(106900) << 3 << "";
        QTest::newRow("markers of another group are not laps")
            << ldx(beacons, {}, "Sections") << 0 << Times{} << qint64(0) << 0 << "no laps";
        // Two laps without a time are still figures, so this must not be refused like a log with
        // no laps.
        QTest::newRow("one beacon: out lap and in lap")
            << ldx(b1) << 2 << Times{} << qint64(0) << 0 << "";
        QTest::newRow("no markers, no details")
            << ldx({}) << 0 << Times{} << qint64(0) << 0 << "no laps";
        // One bad beacon refuses the whole log, although b1 is readable: leaving it out would join
        // two laps into one wrong time.
        QTest::newRow("a beacon without time") << ldx(b1 + "<Marker ClassName=\"BCN\"/>\n") << 0
                                               << Times{} << qint64(0) << 0 << "readable time";
        QTest::newRow("a beacon time that is text")
            << ldx(b1 + bcn("soon")) << 0 << Times{} << qint64(0) << 0 << "readable time";
        // Qt's number conversion accepts "nan", so a conversion that succeeds is not enough to
        // take the time.
        QTest::newRow("a beacon time that is not a number")
            << ldx(b1 + bcn("nan")) << 0 << Times{} << qint64(0) << 0 << "readable time";
        QTest::newRow("a negative beacon time")
            << ldx(b1 + bcn("-1.0e+06")) << 0 << Times{} << qint64(0) << 0 << "readable time";
        // 1.0e+11 microseconds are 100000 s. Less the first beacon's 127.033 s that leaves
        // 99872.967 s, more than the 86400 s of a day.
        QTest::newRow("a lap longer than a day")
            << ldx(b1 + bcn("1.0e+11")) << 0 << Times{} << qint64(0) << 0 << "longer than a day";
        // The length is given because the text contains zero bytes, at the first of which the
        // array would otherwise end.
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 16) << 0 << Times{}
                                 << qint64(0) << 0 << "well-formed";
        QTest::newRow("empty") << QByteArray() << 0 << Times{} << qint64(0) << 0 << "well-formed";
        // Byte 400 falls inside the third marker. Two complete beacons have been read by then, and
        // still no figures may be given.
        QTest::newRow("cut short")
            << ldx(b1 + b2 + b3).left(400) << 0 << Times{} << qint64(0) << 0 << "well-formed";
        // The group and its beacons are in order here; it is the root element that makes the
        // reader refuse.
        QTest::newRow("another document")
            << QByteArray("<svg><MarkerGroup Name=\"Beacons\">") + b1 + b2 + "</MarkerGroup></svg>"
            << 0 << Times{} << qint64(0) << 0 << "not an .ldx";
        // A marker sits at depth 6, counted from LDXFile as 1. The four nested elements go from 6
        // to 9, so the reader's limit has to lie in between.
        QTest::newRow("nested too deep")
            << ldx(b1 + b2 + QByteArray("<a>").repeated(4) + QByteArray("</a>").repeated(4)) << 0
            << Times{} << qint64(0) << 0 << "deeper";
        // The expected reason is the document type itself, although the beacons after it could be
        // read.
        QTest::newRow("a document type with entities")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE LDXFile [<!ENTITY a "
                          "\"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n") +
                   ldx(b1 + b2).mid(22)
            << 0 << Times{} << qint64(0) << 0 << "document type";
        // The blanks sit in a comment, so the document is well-formed and its size alone is the
        // reason to refuse.
        QTest::newRow("over 1 MiB")
            << ldx(b1 + b2 + "<!--" + QByteArray(LdxReader::kMaxBytes, ' ') + "-->") << 0 << Times{}
            << qint64(0) << 0 << "1 MiB";
        QByteArray manyBeacons;
        // Beacons 100 s apart, as many as the highest lap count, make one lap more than that. The
        // qint64 matters: 22 times 100'000'000 is already beyond a 32-bit int.
        for (int i = 0; i < LapSummary::kMaxLaps; ++i)
            manyBeacons += bcn(QByteArray::number(qint64(i + 1) * 100'000'000));
        QTest::newRow("more laps than a log holds")
            << ldx(manyBeacons) << 0 << Times{} << qint64(0) << 0 << "more than 2000 laps";
    }
    void ldxShapes()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, laps);
        QFETCH(QString, problem);
        QString why;
        const auto summary = LdxReader::read(xml, &why);
        // Rows without figures stop here, after checking that the reader gave its reason; their
        // times and best lap are fillers that are not compared.
        if (laps == 0) {
            QVERIFY2(!summary, "figures from a log that has none");
            QVERIFY2(why.contains(problem), qPrintable(why));
            return;
        }
        QVERIFY2(summary, qPrintable(why));
        QCOMPARE(summary->laps, laps);
        QTEST(summary->timesMs, "times");
        QTEST(summary->bestMs, "bestMs");
        QTEST(summary->bestLap, "bestLap");
    }

    void ldHeaders_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<QString>("vehicle"); // empty: no header
        QTest::addColumn<QString>("problem");

        const Header good;
        QTest::newRow("good") << good.bytes() << qint64(4096) << "bmw_m4_gt3"
                              << "";
        // A pointer equal to the file size is still accepted; 4097 in a file of 4096, further
        // down, is the first value refused.
        QTest::newRow("pointers at the very end")
            << Header{.metadata = 4096, .data = 4096, .events = 4096}.bytes() << qint64(4096)
            << "bmw_m4_gt3"
            << "";
        QTest::newRow("first vehicle field empty")
            << Header{.vehicle = ""}.bytes() << qint64(4096) << "bmw_m4_gt3_2"
            << "";
        QTest::newRow("short") << good.bytes().left(LdHeader::kBytes - 1) << qint64(4096) << ""
                               << "short";
        // The bytes are complete here but the stated file size is not, so the two have to be
        // checked separately.
        QTest::newRow("short file") << good.bytes() << qint64(LdHeader::kBytes - 1) << ""
                                    << "short";
        QTest::newRow("empty") << QByteArray() << qint64(0) << ""
                               << "short";
        QTest::newRow("wrong marker") << Header{.marker = 0x41}.bytes() << qint64(4096) << ""
                                      << "marker";
        QTest::newRow("text file") << QByteArray(LdHeader::kBytes, 'x') << qint64(4096) << ""
                                   << "marker";
        QTest::newRow("metadata past the end")
            << Header{.metadata = 4097}.bytes() << qint64(4096) << ""
            << "metadata pointer";
        // The largest unsigned value. Read as a signed number it would be -1 and pass a check
        // against the end of the file.
        QTest::newRow("data past the end")
            << Header{.data = 0xFFFFFFFF}.bytes() << qint64(4096) << ""
            << "data pointer";
        QTest::newRow("events past the end") << Header{.events = 5000}.bytes() << qint64(4096) << ""
                                             << "event block pointer";
    }
    void ldHeaders()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, fileSize);
        QFETCH(QString, vehicle);
        QFETCH(QString, problem);
        QString why;
        const auto header = LdHeader::parse(bytes, fileSize, &why);
        // An empty vehicle marks the rows without a header, so a row that expects one has to name
        // a vehicle.
        if (vehicle.isEmpty()) {
            QVERIFY(!header);
            QVERIFY2(why.contains(problem), qPrintable(why));
            return;
        }
        QVERIFY2(header, qPrintable(why));
        QCOMPARE(header->vehicle, vehicle);
        QCOMPARE(header->driver, QStringLiteral("Marta Rossi"));
        QCOMPARE(header->venue, QStringLiteral("Spa"));
        QCOMPARE(header->date, QDateTime(QDate(2024, 3, 9), QTime(14, 5)));
    }

    void headerTexts_data()
    {
        QTest::addColumn<Header>("header");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QDateTime>("date");
        const QDateTime morning(QDate(2024, 3, 9), QTime(9, 30));
        QTest::newRow("time without seconds")
            << Header{.time = "09:30"} << "Marta Rossi" << morning;
        // A missing time becomes midnight and the date is kept.
        QTest::newRow("no time") << Header{.time = ""} << "Marta Rossi"
                                 << QDateTime(QDate(2024, 3, 9), QTime(0, 0));
        // Without a readable date the result is an invalid QDateTime, even though the time is
        // there; the rest of the header is still read.
        QTest::newRow("no date") << Header{.date = "yesterday"} << "Marta Rossi" << QDateTime();
        // The control characters inside the name are dropped and the blanks around it trimmed,
        // while the blank between the names stays.
        QTest::newRow("control characters and blanks")
            << Header{.time = "09:30", .driver = QByteArray("  Marta\x01\x1b Rossi \t")}
            << "Marta Rossi" << morning;
        // 0x0CE - 0x09E is 48, the whole field up to the vehicle, so no zero ends the text within
        // it.
        QTest::newRow("a name that fills its field")
            << Header{.time = "09:30", .driver = QByteArray(0x0CE - 0x09E, 'M'), .vehicle = ""}
            << QString(0x0CE - 0x09E, u'M') << morning;
    }
    void headerTexts()
    {
        QFETCH(Header, header);
        // No place for the reason is given here, so parse has to work without one.
        const auto read = LdHeader::parse(header.bytes(), 4096, nullptr);
        QVERIFY(read);
        QTEST(read->driver, "driver");
        QTEST(read->date, "date");
    }

    void jsonFormRoundTrip()
    {
        LapSummary summary;
        summary.laps = 12;
        summary.timesMs = {109870, 108020, 107312, 108456};
        summary.bestMs = 107312;
        // The out lap is lap 1, so the time at index 2, 107312, belongs to lap 4.
        summary.bestLap = 4;
        // Set so that the comparison below shows it is left out of the JSON.
        summary.driver = QStringLiteral("stays at home");
        const QByteArray text = LapSummaryJson::write(summary);
        // Compares the exact bytes, and with them the order of the members and the absence of
        // blanks. The twelve laps come with four times, so fewer times than laps are allowed.
        QCOMPARE(text, QByteArray(R"({"laps":12,"best_ms":107312,"best_lap":4,)"
                                  R"("times_ms":[109870,108020,107312,108456]})"));
        QString why;
        auto back = LapSummaryJson::read(text, &why);
        QVERIFY2(back, qPrintable(why));
        summary.driver.clear(); // the header's texts do not travel
        QCOMPARE(*back, summary);

        // The form the demo data and the service's demo seed write reads the same way.
        std::mt19937 rng(3);
        // Nine timed laps come back as 11, because the out lap and the in lap are counted as well.
        const gendata::LapRun run = gendata::lapRun(rng, "Spa", 9);
        back = LapSummaryJson::read(QByteArray::fromStdString(gendata::lapFiguresJson(run)), &why);
        QVERIFY2(back, qPrintable(why));
        QCOMPARE(back->laps, 11);
        QCOMPARE(back->timedLaps(), 9);
        QCOMPARE(back->bestLap, run.bestLap());
        QCOMPARE(back->bestMs, qint64(run.bestMs()));
    }

    void jsonFormIsReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        // A best lap of 0 with a time of 0 stands for none and is valid.
        QTest::newRow("no best lap")
            << QByteArray(R"({"laps":2,"best_ms":0,"best_lap":0,"times_ms":[]})") << true;
        // Reading does not depend on the order or the blanks that write uses.
        QTest::newRow("other order, blanks")
            << QByteArray(R"( {"times_ms":[1000], "best_lap":2, "laps":3, "best_ms":1000} )")
            << true;
        QTest::newRow("not JSON") << QByteArray("12 laps") << false;
        QTest::newRow("a list") << QByteArray("[12,107312,7,[]]") << false;
        QTest::newRow("text value")
            << QByteArray(R"({"laps":"12","best_ms":0,"best_lap":0,"times_ms":[]})") << false;
        QTest::newRow("a fraction")
            << QByteArray(R"({"laps":12,"best_ms":1.5,"best_lap":2,"times_ms":[]})") << false;
        QTest::newRow("member missing")
            << QByteArray(R"({"laps":12,"best_ms":0,"best_lap":0})") << false;
        QTest::newRow("unknown member")
            << QByteArray(R"({"laps":2,"best_ms":0,"best_lap":0,"times_ms":[],"x":1})") << false;
        QTest::newRow("no laps") << QByteArray(
                                        R"({"laps":0,"best_ms":0,"best_lap":0,"times_ms":[]})")
                                 << false;
        // 2001 is one more than the highest lap count, 2000.
        QTest::newRow("too many laps")
            << QByteArray(R"({"laps":2001,"best_ms":0,"best_lap":0,"times_ms":[]})") << false;
        QTest::newRow("best lap past the laps")
            << QByteArray(R"({"laps":3,"best_ms":1000,"best_lap":4,"times_ms":[]})") << false;
        // Lap and time belong together: one without the other is refused.
        QTest::newRow("best lap without time")
            << QByteArray(R"({"laps":3,"best_ms":0,"best_lap":2,"times_ms":[]})") << false;
        QTest::newRow("lap of no time")
            << QByteArray(R"({"laps":3,"best_ms":0,"best_lap":0,"times_ms":[0]})") << false;
        // A day is 24 * 3600 * 1000 = 86400000 ms, so this is one millisecond too long.
        QTest::newRow("lap longer than a day")
            << QByteArray(R"({"laps":3,"best_ms":0,"best_lap":0,"times_ms":[86400001]})") << false;
        QTest::newRow("more times than laps")
            << QByteArray(R"({"laps":1,"best_ms":0,"best_lap":0,"times_ms":[1,2]})") << false;
        // An empty object must not pass for an empty list.
        QTest::newRow("times not a list")
            << QByteArray(R"({"laps":1,"best_ms":0,"best_lap":0,"times_ms":{}})") << false;
        // Blanks after valid JSON, so that the size is the only thing wrong.
        QTest::newRow("over 32 KiB")
            << QByteArray(R"({"laps":2,"best_ms":0,"best_lap":0,"times_ms":[]})") +
                   QByteArray(LapSummaryJson::kMaxBytes, ' ')
            << false;
    }
    void jsonFormIsReadStrictly()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        QString why;
        const auto summary = LapSummaryJson::read(text, &why);
        QCOMPARE(bool(summary), accepted);
        // The reason stays empty on success and is filled on every refusal, so a caller can show
        // it as it is.
        QCOMPARE(why.isEmpty(), accepted);
    }

    void texts_data()
    {
        QTest::addColumn<int>("laps");
        QTest::addColumn<qint64>("bestMs");
        QTest::addColumn<int>("bestLap");
        QTest::addColumn<QString>("text");
        QTest::newRow("race run") << 12 << qint64(107312) << 7 << "12 laps · best 1:47.312 (lap 7)";
        // The minutes are shown even when they are 0, and the milliseconds keep three digits:
        // 59004 ms is 0:59.004.
        QTest::newRow("under a minute")
            << 30 << qint64(59004) << 2 << "30 laps · best 0:59.004 (lap 2)";
        // 3600000 + 120000 + 3000 + 45 ms. With hours in front the minutes are padded to two
        // digits.
        QTest::newRow("an hour") << 3 << qint64(3723045) << 2
                                 << "3 laps · best 1:02:03.045 (lap 2)";
        // A best lap of 0 leaves out the whole second part of the text.
        QTest::newRow("out and in") << 2 << qint64(0) << 0 << "2 laps";
        QTest::newRow("one lap") << 1 << qint64(0) << 0 << "1 lap";
    }
    void texts()
    {
        QFETCH(int, laps);
        QFETCH(qint64, bestMs);
        QFETCH(int, bestLap);
        LapSummary summary;
        summary.laps = laps;
        summary.bestMs = bestMs;
        summary.bestLap = bestLap;
        QTEST(LapSummary::figuresText(summary), "text");
        // Does not depend on the row: having no summary at all gives its own text, unlike a
        // summary without a best lap.
        QCOMPARE(LapSummary::figuresText(std::nullopt), QStringLiteral("no lap data"));
    }
};

QTEST_GUILESS_MAIN(TestLapSummary)
#include "test_lap_summary.moc"
