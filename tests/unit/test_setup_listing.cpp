// What the examine page lists of a setup file: groups and lines in the file's order, the
// plain text form of the values, and a sentence for whatever cannot be listed.
#include "logic/setup_listing.h"

#include <QFile>
#include <QTest>
#include <algorithm>

using Kind = SetupListing::Kind;
using Entry = SetupListing::Entry;

// Lets a list of entries be the type of a test data column.
Q_DECLARE_METATYPE(QList<Entry>)

char *toString(const SetupListing::Entry &entry)
{
    // QTest picks this overload up for its failure messages, which would otherwise not show the
    // entries. The kind is printed as its number, and the text in "whole" is left out. QTest frees
    // the returned string, so it has to come from QTest::toString() and not from a local buffer.
    return QTest::toString(QStringLiteral("%1: %2").arg(int(entry.kind)).arg(entry.text));
}

// A listing has either entries or a problem: entries() wants the problem empty, nothingToList()
// wants the entries empty.
class TestSetupListing : public QObject {
    Q_OBJECT
private slots:
    void entries_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QList<Entry>>("entries");

        // "tyres" comes before "electronics", so the order is that of the file and not of the
        // alphabet. A number loses a decimal part that says nothing: 10.0 is listed as 10, while
        // 58.5 stays.
        QTest::newRow("groups and values in the file's order, advanced below basic")
            << QStringLiteral(
                   R"({"carName": "x", "basicSetup": {"tyres": {"tyreCompound": 0, "tyrePressure": [57, 58.5, 57, 58]},
                  "electronics": {"tC1": 3}},
                  "advancedSetup": {"drivetrain": {"preload": 10.0}}})")
            << QList<Entry>{{Kind::Section, QStringLiteral("Basic setup")},
                            {Kind::Group, QStringLiteral("tyres")},
                            {Kind::Line, QStringLiteral("tyreCompound : 0")},
                            {Kind::Line, QStringLiteral("tyrePressure : [57, 58.5, 57, 58]")},
                            {Kind::Group, QStringLiteral("electronics")},
                            {Kind::Line, QStringLiteral("tC1 : 3")},
                            {Kind::Section, QStringLiteral("Advanced setup")},
                            {Kind::Group, QStringLiteral("drivetrain")},
                            {Kind::Line, QStringLiteral("preload : 10")}};
        // A text that is a value of its own loses its outer quotes, and objects inside a value are
        // written without quotes around their keys. An advancedSetup that is there but empty gets
        // "No groups.", unlike one that is missing in the next row.
        QTest::newRow("texts as they are, objects in braces")
            // A backslash in a raw string loses moc, which then sees no test below it.
            << QStringLiteral(
                   "{\"basicSetup\": {\"s\": {\"name\": \"wet \\\"Q\\\"\", "
                   R"("pit": [{"fuel": 3, "tyres": {"set": 2}}], "none": null, "on": true}},
                  "advancedSetup": {}})")
            << QList<Entry>{{Kind::Section, QStringLiteral("Basic setup")},
                            {Kind::Group, QStringLiteral("s")},
                            {Kind::Line, QStringLiteral("name : wet \"Q\"")},
                            {Kind::Line, QStringLiteral("pit : [{fuel: 3, tyres: {set: 2}}]")},
                            {Kind::Line, QStringLiteral("none : null")},
                            {Kind::Line, QStringLiteral("on : true")},
                            {Kind::Section, QStringLiteral("Advanced setup")},
                            {Kind::Note, QStringLiteral("No groups.")}};
        // The section of a missing part is still listed, with a note under it, so the reader sees
        // that the part is absent from the file.
        QTest::newRow("no advancedSetup")
            << QStringLiteral(R"({"basicSetup": {"tyres": {"a": 1}}})")
            << QList<Entry>{{Kind::Section, QStringLiteral("Basic setup")},
                            {Kind::Group, QStringLiteral("tyres")},
                            {Kind::Line, QStringLiteral("a : 1")},
                            {Kind::Section, QStringLiteral("Advanced setup")},
                            {Kind::Note, QStringLiteral("This file has no \"advancedSetup\".")}};
        // One usable part is enough for a listing: basicSetup is an array here and becomes a note
        // that shows its value, while advancedSetup is listed as usual. A group that is no object
        // keeps its heading and gets its value as a single line without a name, as "dampers" with
        // 5.
        QTest::newRow("basicSetup not an object, groups not objects")
            << QStringLiteral(
                   R"({"basicSetup": [1, 2], "advancedSetup": {"dampers": 5, "aero": [1, 2], "empty": {}}})")
            << QList<Entry>{
                   {Kind::Section, QStringLiteral("Basic setup")},
                   {Kind::Note, QStringLiteral("\"basicSetup\" holds no groups of values: [1, 2]")},
                   {Kind::Section, QStringLiteral("Advanced setup")},
                   {Kind::Group, QStringLiteral("dampers")},
                   {Kind::Line, QStringLiteral("5")},
                   {Kind::Group, QStringLiteral("aero")},
                   {Kind::Line, QStringLiteral("[1, 2]")},
                   {Kind::Group, QStringLiteral("empty")},
                   {Kind::Note, QStringLiteral("No values.")}};
    }
    void entries()
    {
        QFETCH(QString, content);
        const SetupListing listing = SetupListing::read(content);
        // Checked first, so that a refused text fails here and not as a puzzling difference
        // between lists.
        QVERIFY(listing.problem().isEmpty());
        QTEST(listing.entries(), "entries");
    }

    void nothingToList_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("problem");
        // Blank characters alone count as empty. Without that case this text would be reported as
        // not being JSON.
        QTest::newRow("empty") << "  \n"
                               << "This setup is empty: there are no values to show.";
        QTest::newRow("not JSON") << "MoTeC log\x01\x02"
                                  << QStringLiteral("This file is not a setup: its content is not "
                                                    "JSON, so there are no values to show.");
        // Deeper than the reader goes, and larger than a setup file can be: JSON all the
        // same, so not called "not JSON".
        QTest::newRow("nested too deeply")
            << QStringLiteral(R"({"basicSetup": {"g": {"v": %1%2}}})")
                   .arg(QString(2000, u'['), QString(2000, u']'))
            << QStringLiteral(
                   "This setup is nested too deeply to show: its values go more than 1024 levels "
                   "deep.");
        // The value alone is as long as the limit, so the text around it takes the content over.
        QTest::newRow("too big") << QStringLiteral(R"({"basicSetup": {"g": {"v": "%1"}}})")
                                        .arg(QString(SetupListing::kMaxContentBytes, u'x'))
                                 << QStringLiteral("This setup is too big to show: it is larger "
                                                   "than the 1 MB a setup file can be.");
        QTest::newRow("a list") << "[1, 2]"
                                << "This file is not a setup: its content is not a JSON object, "
                                   "so there are no values to show.";
        // Unlike the listed file whose basicSetup is an array, this one has no advancedSetup
        // object either, so nothing is left to list. A basicSetup that is a number does not count
        // as a part.
        QTest::newRow("an object without either part")
            << R"({"carName": "bmw_m4_gt3", "basicSetup": 3})"
            << "This file holds no setup values: it has no \"basicSetup\" and no "
               "\"advancedSetup\" groups.";
    }
    void nothingToList()
    {
        QFETCH(QString, content);
        const SetupListing listing = SetupListing::read(content);
        QTEST(listing.problem(), "problem");
        QVERIFY(listing.entries().isEmpty());
    }

    void outsizedFilesAreCut()
    {
        // A line past the longest shown ends with "…"; entries past the most shown are
        // summed up in a last note.
        const QString longText(SetupListing::kMaxLineLength + 50, u'x');
        QStringList groups;
        // Each group gives two entries, its heading and one line, so as many groups as the limit
        // make about twice the entries that are shown.
        for (int i = 0; i < SetupListing::kMaxEntries; ++i)
            groups << QStringLiteral("\"g%1\": {\"v\": 1}").arg(i);
        const SetupListing listing =
            SetupListing::read(QStringLiteral(R"({"basicSetup": {"long": {"t": "%1"}, %2}})")
                                   .arg(longText, groups.join(u',')));
        const auto &entries = listing.entries();
        // Entry 2 is the line "t : xxx…", after the section and the heading "long". The name and
        // colon count towards the length, and the mark for the cut adds one character on top of
        // the limit.
        QCOMPARE(entries[2].text.size(), SetupListing::kMaxLineLength + 1);
        QVERIFY(entries[2].text.endsWith(QChar(0x2026)));
        // The last note comes on top of the limit and does not take the place of an entry.
        QCOMPARE(entries.size(), SetupListing::kMaxEntries + 1);
        // 1 section + 2 of "long" + 5000 groups of 2 + 1 section + 1 note, of which 5000 shown.
        const int all = 1 + 2 + 2 * SetupListing::kMaxEntries + 2;
        // With a limit of 5000, all is 3 + 10000 + 2 = 10005, so the note has to say 5005.
        QCOMPARE(entries.last(), Entry({Kind::Note, QStringLiteral("%1 more entries are not shown.")
                                                        .arg(all - SetupListing::kMaxEntries)}));
    }

    void aRealSetup()
    {
        QFile file(
            QStringLiteral(TUNESHELF_FIXTURES_DIR "/acc-setups/Setups/bmw_m4_gt3/Spa/DRY Q.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const SetupListing listing = SetupListing::read(QString::fromUtf8(file.readAll()));
        QCOMPARE(listing.texts(Kind::Group),
                 QStringList({QStringLiteral("tyres"), QStringLiteral("alignment"),
                              QStringLiteral("electronics"), QStringLiteral("strategy"),
                              QStringLiteral("mechanicalBalance"), QStringLiteral("dampers"),
                              QStringLiteral("aeroBalance"), QStringLiteral("drivetrain")}));
        const QStringList lines = listing.texts(Kind::Line);
        // One number for each group, in the order of the headings above: 2 lines for "tyres", 7
        // for "alignment" and so on to 1 for "drivetrain", 40 in all.
        QCOMPARE(lines.size(), 2 + 7 + 6 + 7 + 8 + 4 + 5 + 1);
        QCOMPARE(lines.first(), QStringLiteral("tyreCompound : 0"));
        QCOMPARE(lines[1], QStringLiteral("tyrePressure : [57, 58, 57, 58]"));
        // Numbers rounded where that keeps them apart; the whole value kept beside the line.
        const qsizetype camber =
            lines.indexOf(QStringLiteral("staticCamber : [-4.1339, -4.1337, -2.269, -2.268]"));
        // With three decimals the first two values would both read -4.134, so they get four:
        // -4.1339 and -4.1337. The last two already differ with three, -2.269 and -2.268, and stay
        // at that. The digits are thus chosen value by value and not once for the whole list.
        QVERIFY(camber >= 0);
        const auto isCamber = [](const Entry &e) {
            return e.text.startsWith(QStringLiteral("staticCamber"));
        };
        // texts() gives plain strings only, so the entry itself has to be looked up to reach the
        // whole value kept with it.
        const auto entry =
            std::find_if(listing.entries().begin(), listing.entries().end(), isCamber);
        QCOMPARE(entry->whole,
                 QStringLiteral("staticCamber : [-4.1338701248168945, -4.1336798667907715, "
                                "-2.2690491676330566, -2.2680482864379883]"));
        QVERIFY(lines.contains(QStringLiteral("fuelPerLap : 4.074")));
        // An array of objects stays on one line however deeply it nests, with the keys in the
        // file's order.
        QVERIFY(
            lines.contains(QStringLiteral("pitStrategy : [{fuelToAdd: 0, tyres: {tyreCompound: 0, "
                                          "tyrePressure: [48, 48, 51, 53]}, tyreSet: 2, "
                                          "frontBrakePadCompound: 1, rearBrakePadCompound: 1}]")));
        QCOMPARE(lines.last(), QStringLiteral("preload : 10"));
        // A line that shows every digit already keeps nothing beside it.
        QCOMPARE(listing.entries()[3].text, QStringLiteral("tyrePressure : [57, 58, 57, 58]"));
        // Entry 3 follows the section, the heading "tyres" and the compound. An empty "whole"
        // means that the line lost nothing by rounding.
        QVERIFY(listing.entries()[3].whole.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSetupListing)
#include "test_setup_listing.moc"
