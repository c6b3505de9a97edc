// Two setup files compared value by value: the rows, their order and state, the headings,
// the files that cannot be compared, and the three real setups compared with each other.
#include "logic/setup_diff.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// "path: value" for a value the same in both, "path: first -> second" for one that differs,
// "(none)" for the side that lacks it.
QStringList rowsOf(const SetupDiff &diff)
{
    // One string is built per row in row order, so comparing this one list checks paths, values,
    // states, order and row count together.
    QStringList out;
    for (const auto &row : diff.rows()) {
        const QString path = diff.pathText(row);
        // A state without a case here adds no line, so its row would show up as missing from the
        // list a test expects.
        switch (row.state) {
        // Only the first side is printed for an equal row, so 0 against 0.0 reads "0".
        case SetupDiff::State::Same:
            out << path + QStringLiteral(": ") + row.first.plainText();
            break;
        // The text shows values, not their types: the string "1" against the number 1 prints as "1
        // -> 1", and the arrow alone tells that the row counts as changed.
        case SetupDiff::State::Changed:
            out << path + QStringLiteral(": ") + row.first.plainText() + QStringLiteral(" -> ") +
                       row.second.plainText();
            break;
        case SetupDiff::State::OnlyFirst:
            out << path + QStringLiteral(": ") + row.first.plainText() +
                       QStringLiteral(" -> (none)");
            break;
        case SetupDiff::State::OnlySecond:
            out << path + QStringLiteral(": (none) -> ") + row.second.plainText();
            break;
        }
    }
    return out;
}

// Returns the text of a fixture, given its path below the Setups folder. TUNESHELF_FIXTURES_DIR
// has to be defined as a string literal by the build, because it is joined to the next literal at
// compile time.
QString realSetup(const QString &relative)
{
    QFile file(QStringLiteral(TUNESHELF_FIXTURES_DIR "/acc-setups/Setups/") + relative);
    // qFatal ends the whole program, so a missing fixture stops the run with its name instead of
    // giving an empty text that would fail later as "not JSON".
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relative));
    return QString::fromUtf8(file.readAll());
}

// Paths are relative to the folder realSetup() adds. They are plain UTF-8 pointers:
// realSetups_data() streams them into QString columns, realValues() converts them itself.
const char *const kBmw = "bmw_m4_gt3/Spa/DRY Q.json";
const char *const kFerrari = "ferrari_296_gt3/Spa/FRI3_296_SPA_Q_20_25_v1.10.2.json";
const char *const kPorsche = "porsche_992_gt3_r/nurburgring_24h/16c16c.json";

} // namespace

// Qt Test finds the tests through the private slots, and a slot named like a test plus "_data"
// supplies its table: the test then runs once per newRow. Both sides are matched by name only, so
// a renamed test needs its data slot renamed too.
class TestSetupDiff : public QObject {
    Q_OBJECT
private slots:
    // The "rows" column holds what rowsOf() must give, and "differing" how many of those rows are
    // not the same on both sides. Each newRow must stream its values in the order and with the
    // types of the columns declared here.
    void rows_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("differing");

        // This text has four single values, the car, the compound and two pressures, so comparing
        // it with a file of the same shape gives four rows.
        const QString base = QStringLiteral(
            R"({"carName": "bmw_m4_gt3", "basicSetup": {"tyres": {"tyreCompound": 0, "tyrePressure": [57, 58]}}})");
        // Tabs and line breaks lie outside the values and 0.0 equals 0 as a number, so nothing
        // differs. The compound is printed as the first file has it.
        QTest::newRow("equal, whatever the layout and 0 against 0.0")
            << base
            << QStringLiteral("{\n\t\"carName\": "
                              "\"bmw_m4_gt3\",\n\t\"basicSetup\":\n\t{\n\t\t\"tyres\":\n\t\t{\n"
                              "\t\t\t\"tyreCompound\": 0.0,\n\t\t\t\"tyrePressure\": [ 57, 58 "
                              "]\n\t\t}\n\t}\n}")
            << QStringList({QStringLiteral("carName: bmw_m4_gt3"),
                            QStringLiteral("basicSetup › tyres › tyreCompound: 0"),
                            QStringLiteral("basicSetup › tyres › tyrePressure [0]: 57"),
                            QStringLiteral("basicSetup › tyres › tyrePressure [1]: 58")})
            << 0;
        // Equal rows stay in the result beside the changed one: four rows, one of them differing.
        QTest::newRow("a changed number")
            << base
            << QStringLiteral(
                   R"({"carName": "bmw_m4_gt3", "basicSetup": {"tyres": {"tyreCompound": 1, "tyrePressure": [57, 58]}}})")
            << QStringList({QStringLiteral("carName: bmw_m4_gt3"),
                            QStringLiteral("basicSetup › tyres › tyreCompound: 0 -> 1"),
                            QStringLiteral("basicSetup › tyres › tyrePressure [0]: 57"),
                            QStringLiteral("basicSetup › tyres › tyrePressure [1]: 58")})
            << 1;
        // List elements are paired by index, not by value: 58 meets 60 at [1], and 59 at [2] has
        // no partner, which makes two differing rows.
        QTest::newRow("a longer list, element by element")
            << QStringLiteral(R"({"p": [57, 58]})") << QStringLiteral(R"({"p": [57, 60, 59]})")
            << QStringList({QStringLiteral("p [0]: 57"), QStringLiteral("p [1]: 58 -> 60"),
                            QStringLiteral("p [2]: (none) -> 59")})
            << 2;
        // An empty list against a filled one gives a row per element of the filled one and no row
        // for the empty list itself.
        QTest::newRow("a shorter list")
            << QStringLiteral(R"({"p": [1, 2, 3]})") << QStringLiteral(R"({"p": []})")
            << QStringList({QStringLiteral("p [0]: 1 -> (none)"),
                            QStringLiteral("p [1]: 2 -> (none)"),
                            QStringLiteral("p [2]: 3 -> (none)")})
            << 3;
        // A group missing on one side is still opened down to its single values, so "electronics"
        // counts 1 + 2 = 3 rows rather than one. It stands before "tyres" in the second file but
        // follows it here, since the first file sets the order.
        QTest::newRow("a group on the second side only, after the first's members")
            << QStringLiteral(R"({"b": {"tyres": {"x": 1}}})")
            << QStringLiteral(
                   R"({"b": {"electronics": {"tC1": 3, "abs": [4, 5]}, "tyres": {"x": 1}}})")
            << QStringList({QStringLiteral("b › tyres › x: 1"),
                            QStringLiteral("b › electronics › tC1: (none) -> 3"),
                            QStringLiteral("b › electronics › abs [0]: (none) -> 4"),
                            QStringLiteral("b › electronics › abs [1]: (none) -> 5")})
            << 3;
        QTest::newRow("a group on the first side only")
            << QStringLiteral(R"({"b": {"tyres": {"x": 1}, "strategy": {"fuel": 14}}})")
            << QStringLiteral(R"({"b": {"tyres": {"x": 1}}})")
            << QStringList({QStringLiteral("b › tyres › x: 1"),
                            QStringLiteral("b › strategy › fuel: 14 -> (none)")})
            << 1;
        // The second file's order c, b, a has no effect on a and c. Its extra member b is added
        // after the first file's members, and a different order alone is no difference.
        QTest::newRow("the first file's order")
            << QStringLiteral(R"({"a": 1, "c": 3})")
            << QStringLiteral(R"({"c": 3, "b": 2, "a": 1})")
            << QStringList({QStringLiteral("a: 1"), QStringLiteral("c: 3"),
                            QStringLiteral("b: (none) -> 2")})
            << 1;
        // When the two sides are of different kinds, the comparison does not go further down: the
        // whole object becomes one value, written as "{tyreCompound: 0}". "alignment" is a list on
        // both sides and is still opened into its elements.
        QTest::newRow("groups that are not objects")
            << QStringLiteral(
                   R"({"basicSetup": {"tyres": 5, "alignment": [1, 2], "electronics": {"abs": 4}}})")
            << QStringLiteral(
                   R"({"basicSetup": {"tyres": {"tyreCompound": 0}, "alignment": [1, 2], "electronics": "off"}})")
            << QStringList({QStringLiteral("basicSetup › tyres: 5 -> {tyreCompound: 0}"),
                            QStringLiteral("basicSetup › alignment [0]: 1"),
                            QStringLiteral("basicSetup › alignment [1]: 2"),
                            QStringLiteral("basicSetup › electronics: {abs: 4} -> off")})
            << 2;
        // Objects inside a list are opened as well. In the path text an index follows after a
        // space, while a key follows after the arrow sign, hence "basicSetup [1] › a".
        QTest::newRow("a part that is a list")
            << QStringLiteral(R"({"basicSetup": [1, {"a": 2}]})")
            << QStringLiteral(R"({"basicSetup": [1, {"a": 3}]})")
            << QStringList({QStringLiteral("basicSetup [0]: 1"),
                            QStringLiteral("basicSetup [1] › a: 2 -> 3")})
            << 1;
        // An empty object or list has no values below it to make rows from, so it gets a row of
        // its own and does not vanish from the result.
        QTest::newRow("empty objects and lists on both sides")
            << QStringLiteral(R"({"a": {}, "b": [], "c": null})")
            << QStringLiteral(R"({"a": {}, "b": [], "c": null})")
            << QStringList(
                   {QStringLiteral("a: {}"), QStringLiteral("b: []"), QStringLiteral("c: null")})
            << 0;
        // Values are compared with their type: text against number and true against 1 both count,
        // although the first pair prints alike.
        QTest::newRow("a text against a number, true against 1")
            << QStringLiteral(R"({"a": "1", "b": true})") << QStringLiteral(R"({"a": 1, "b": 1})")
            << QStringList({QStringLiteral("a: 1 -> 1"), QStringLiteral("b: true -> 1")}) << 2;
        // An empty root gives no row at all, unlike an empty object further down, which shows as
        // "{}".
        QTest::newRow("both empty") << "{}"
                                    << "{}" << QStringList() << 0;
    }
    void rows()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, differing);
        const SetupDiff diff = SetupDiff::compare(first, second);
        // This comes first because a refused pair also has no rows and a count of 0, so the "both
        // empty" case would pass without it.
        QVERIFY(diff.comparable());
        // QTEST compares with the "rows" column of the current data row, so that column needs no
        // QFETCH.
        QTEST(rowsOf(diff), "rows");
        QCOMPARE(diff.differing(), differing);
        // The total is counted again from the rows, so that differing() and row.differs() cannot
        // drift apart: four rows with one changed must give 1 both ways.
        int counted = 0;
        for (const auto &row : diff.rows())
            counted += row.differs() ? 1 : 0;
        QCOMPARE(counted, differing);
    }

    // Checks how a path is split into a heading and the label under it. The setup is compared with
    // itself, because only its shape matters here.
    void headingsAndLabels()
    {
        const QString setup =
            QStringLiteral(R"({"carName": "x", "basicSetup": {"strategy": {"fuel": 14,
            "pitStrategy": [{"tyres": {"tyrePressure": [48, 49]}}]}, "tyres": 3},
            "listPart": [[1]], "trackBopType": 33})");
        const SetupDiff diff = SetupDiff::compare(setup, setup);
        QStringList seen;
        for (const auto &row : diff.rows())
            seen << diff.heading(row) + QStringLiteral(" | ") + diff.label(row);
        // In these rows the heading takes at most two keys and stops before a list index or the
        // value's own name. So "fuel" goes under "basicSetup › strategy", the plain number "tyres"
        // under "basicSetup", and the nested list under "listPart" with both indexes in its label.
        // A value at the top level has an empty heading.
        QCOMPARE(seen,
                 QStringList({
                     QStringLiteral(" | carName"),
                     QStringLiteral("basicSetup › strategy | fuel"),
                     QStringLiteral(
                         "basicSetup › strategy | pitStrategy [0] › tyres › tyrePressure [0]"),
                     QStringLiteral(
                         "basicSetup › strategy | pitStrategy [0] › tyres › tyrePressure [1]"),
                     QStringLiteral("basicSetup | tyres"),
                     QStringLiteral("listPart | [0] [0]"),
                     QStringLiteral(" | trackBopType"),
                 }));
        // The rows of one heading share its number, and the headings' numbers tell them apart.
        const auto &rows = diff.rows();
        // Rows 1 to 3 are the fuel and the two pressures, all under "basicSetup › strategy". Row 4
        // is the number "tyres" directly under "basicSetup", so its heading is another one.
        QCOMPARE(rows[1].headingNode, rows[3].headingNode);
        QVERIFY(rows[3].headingNode != rows[4].headingNode);
        // A row without a heading carries -1, so that number must not be taken for a node.
        QCOMPARE(rows[0].headingNode, -1);
        QCOMPARE(diff.headingOf(rows[1].headingNode), QStringLiteral("basicSetup › strategy"));
        // The path in steps, from the root down: each step sets either a key or an index and
        // leaves the other at its default. The seven steps give the same place as the text
        // "basicSetup › strategy › pitStrategy [0] › tyres › tyrePressure [1]".
        QCOMPARE(diff.path(rows[3]),
                 QList<SetupDiff::Step>({{.key = QStringLiteral("basicSetup")},
                                         {.key = QStringLiteral("strategy")},
                                         {.key = QStringLiteral("pitStrategy")},
                                         {.index = 0},
                                         {.key = QStringLiteral("tyres")},
                                         {.key = QStringLiteral("tyrePressure")},
                                         {.index = 1}}));
    }

    // "A" and "B" in the expected texts are the names cannotCompare() passes to problemText() for
    // the first and second file, so each text also proves that the right file is named.
    void cannotCompare_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("text");
        // The problems are carried as int, matching the column type and the cast in
        // cannotCompare().
        const int notJson1 = int(SetupDiff::Problem::FirstNotJson);
        const int notJson2 = int(SetupDiff::Problem::SecondNotJson);
        const int notObject1 = int(SetupDiff::Problem::FirstNotObject);
        const int notObject2 = int(SetupDiff::Problem::SecondNotObject);
        const QString notJsonA =
            QStringLiteral("\"A\" cannot be compared: it is not a setup file (its content "
                           "is not JSON).");
        const QString notJsonB =
            QStringLiteral("\"B\" cannot be compared: it is not a setup file (its content "
                           "is not JSON).");
        QTest::newRow("first not JSON") << "carName = bmw"
                                        << "{}" << notJson1 << notJsonA;
        // An empty text is not valid JSON, so it is refused and not treated as a setup without
        // values.
        QTest::newRow("second empty") << "{}"
                                      << "" << notJson2 << notJsonB;
        QTest::newRow("second cut short") << R"({"a": 1})"
                                          << R"({"a": )" << notJson2 << notJsonB;
        // Either text would be refused alone. Only one problem is kept, and the first file's wins.
        QTest::newRow("both broken: the first is named") << "{"
                                                         << "[" << notJson1 << notJsonA;
        // The text decodes, but a setup must have an object at its root, so this is a different
        // problem from broken JSON.
        QTest::newRow("first a list")
            << "[1, 2]"
            << "{}" << notObject1
            << "\"A\" cannot be compared: it is not a setup file (its content is not a JSON "
               "object).";
        // A lone string counts as valid JSON here, so the refusal is about the root's kind and not
        // about decoding.
        QTest::newRow("second a text") << "{}"
                                       << R"("setup")" << notObject2
                                       << "\"B\" cannot be compared: it is not a setup file "
                                          "(its content is not a JSON object).";
        // The brackets are balanced, so only the depth is at fault, and the result is "not JSON".
        // The 900 lists in oddShapes() do decode, so the limit lies between the two.
        QTest::newRow("nested past the decoder's depth")
            << QStringLiteral("{}")
            << QStringLiteral(R"({"a": )") + QString(5000, u'[') + QString(5000, u']') +
                   QStringLiteral("}")
            << notJson2 << notJsonB;
    }
    void cannotCompare()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, problem);
        const SetupDiff diff = SetupDiff::compare(first, second);
        QVERIFY(!diff.comparable());
        QCOMPARE(int(diff.problem()), problem);
        // A refused comparison is empty with a count of 0, the same count as for two equal files.
        // Callers must ask comparable() to tell the two apart.
        QVERIFY(diff.rows().isEmpty());
        QCOMPARE(diff.differing(), 0);
        QTEST(diff.problemText(QStringLiteral("A"), QStringLiteral("B")), "text");
    }

    // Odd shapes that decode give rows, whatever their depth or width.
    void oddShapes()
    {
        // Deep: one row at the bottom of 900 lists, with its whole path.
        const QString deep = QStringLiteral(R"({"a": )") + QString(900, u'[') +
                             QStringLiteral("1") + QString(900, u']') + QStringLiteral("}");
        // The same nesting as above, with only the innermost number changed from 1 to 2.
        const QString deeper = QStringLiteral(R"({"a": )") + QString(900, u'[') +
                               QStringLiteral("2") + QString(900, u']') + QStringLiteral("}");
        SetupDiff diff = SetupDiff::compare(deep, deeper);
        QVERIFY(diff.comparable());
        QCOMPARE(diff.rows().size(), 1);
        QCOMPARE(diff.differing(), 1);
        // The key "a" and 900 list indexes make 901 steps.
        QCOMPARE(diff.path(diff.rows()[0]).size(), 901);
        // The heading ends at the first list, so the 900 indexes do not go into it.
        QCOMPARE(diff.heading(diff.rows()[0]), QStringLiteral("a"));

        // Wide: an object of 5,000 members against the same members in reverse order.
        QStringList members, reversed;
        for (int i = 0; i < 5000; ++i)
            members << QStringLiteral("\"k%1\": %1").arg(i);
        // Only k7 gets another value, -1 for 7. In this reversed text it stands at position 4992,
        // so it meets its partner only if members are paired by key.
        for (int i = 4999; i >= 0; --i)
            reversed << QStringLiteral("\"k%1\": %2").arg(i).arg(i == 7 ? -1 : i);
        diff =
            SetupDiff::compare(u'{' + members.join(u',') + u'}', u'{' + reversed.join(u',') + u'}');
        // Members that found no partner would give a row for each side, up to 10,000 in all.
        QCOMPARE(diff.rows().size(), 5000);
        QCOMPARE(diff.differing(), 1);
        // Row 7 is k7 because the rows follow the first text, which counts upwards.
        QCOMPARE(diff.pathText(diff.rows()[7]), QStringLiteral("k7"));
        QVERIFY(diff.rows()[7].differs());

        // More values than a comparison takes: a clear refusal.
        const QString many = QStringLiteral("{\"a\": [") +
                             QStringList(SetupDiff::kMaxRows + 1, QStringLiteral("0")).join(u',') +
                             QStringLiteral("]}");
        // One element above the limit, all on the first side only: every 0 would be a row. The
        // result is refused as a whole, not cut off at the limit.
        diff = SetupDiff::compare(many, QStringLiteral("{}"));
        QCOMPARE(diff.problem(), SetupDiff::Problem::TooManyValues);
        QVERIFY(diff.rows().isEmpty());
        QVERIFY(diff.problemText(QStringLiteral("A"), QStringLiteral("B"))
                    .contains(QStringLiteral("more than 100000 values")));
    }

    // The pairs form a ring, so each of the three files is the first one once and gets the check
    // against itself.
    void realSetups_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("bmw, ferrari") << kBmw << kFerrari;
        QTest::newRow("ferrari, porsche") << kFerrari << kPorsche;
        QTest::newRow("porsche, bmw") << kPorsche << kBmw;
    }
    void realSetups()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        const QString a = realSetup(first), b = realSetup(second);

        // A file against itself: every value the same.
        const SetupDiff self = SetupDiff::compare(a, a);
        QVERIFY(self.comparable());
        QCOMPARE(self.differing(), 0);
        // A fixture replaced by a file with more or fewer values needs this number changed.
        QCOMPARE(self.rows().size(), 96); // the values of the game's file

        // The game's files share their layout: every row is on both sides, in the same
        // order either way round, and the same values differ.
        const SetupDiff ab = SetupDiff::compare(a, b);
        const SetupDiff ba = SetupDiff::compare(b, a);
        QVERIFY(ab.comparable() && ba.comparable());
        // A value found on one side only would add a row, so an equal count already hints that the
        // layouts match. The loop below proves it row by row.
        QCOMPARE(ab.rows().size(), self.rows().size());
        // Without this, a comparison that finds no differences would pass the checks of both
        // directions.
        QVERIFY(ab.differing() > 0);
        QCOMPARE(ab.differing(), ba.differing());
        for (qsizetype i = 0; i < ab.rows().size(); ++i) {
            const auto &row = ab.rows()[i];
            // Rows of one side only would turn from first to second when the files are swapped, so
            // they are ruled out before the paths are compared.
            QVERIFY(row.state == SetupDiff::State::Same || row.state == SetupDiff::State::Changed);
            QCOMPARE(ab.pathText(row), ba.pathText(ba.rows()[i]));
            QCOMPARE(row.differs(), ba.rows()[i].differs());
        }
        // The car differs, and it is the first row.
        QCOMPARE(ab.pathText(ab.rows()[0]), QStringLiteral("carName"));
        QVERIFY(ab.rows()[0].differs());
    }

    // Pins single values of two known files, in the order BMW -> Ferrari. The symmetric checks of
    // realSetups() would not notice a value printed wrongly or put under the wrong path.
    void realValues()
    {
        const SetupDiff diff = SetupDiff::compare(realSetup(QString::fromUtf8(kBmw)),
                                                  realSetup(QString::fromUtf8(kFerrari)));
        QHash<QString, QString> byPath;
        const QStringList rows = rowsOf(diff);
        // The text is split at its first ": ". The second section runs to the end, so a value that
        // itself contains ": " stays whole.
        for (const QString &row : rows)
            byPath.insert(row.section(QStringLiteral(": "), 0, 0),
                          row.section(QStringLiteral(": "), 1));
        // A path that is missing from the hash gives an empty string, so a lost row fails here
        // too.
        QCOMPARE(byPath.value(QStringLiteral("basicSetup › tyres › tyrePressure [0]")),
                 QStringLiteral("57 -> 53"));
        // No arrow means that both files hold the same value.
        QCOMPARE(byPath.value(QStringLiteral("basicSetup › alignment › camber [3]")),
                 QStringLiteral("0"));
        // Very small numbers must keep all their digits and be written without an exponent, so the
        // second does not appear as -1.86...e-05.
        QCOMPARE(byPath.value(QStringLiteral("basicSetup › alignment › toeOutLinear [0]")),
                 QStringLiteral("0.00037346957833506167 -> -0.00001867488754214719"));
        QCOMPARE(byPath.value(QStringLiteral(
                     "basicSetup › strategy › pitStrategy [0] › tyres › tyrePressure [3]")),
                 QStringLiteral("53 -> 47"));
        QCOMPARE(byPath.value(QStringLiteral("advancedSetup › dampers › bumpSlow [0]")),
                 QStringLiteral("31 -> 6"));
        QCOMPARE(byPath.value(QStringLiteral("advancedSetup › drivetrain › preload")),
                 QStringLiteral("10 -> 18"));
        QCOMPARE(byPath.value(QStringLiteral("advancedSetup › aeroBalance › brakeDuct [1]")),
                 QStringLiteral("2"));
        QCOMPARE(byPath.value(QStringLiteral("trackBopType")), QStringLiteral("33"));
        // The rows keep the first file's order: basic before advanced, the top-level last.
        QVERIFY(rows.indexOf(QRegularExpression(QStringLiteral("basicSetup › strategy.*"))) <
                rows.indexOf(
                    QRegularExpression(QStringLiteral("advancedSetup › mechanicalBalance.*"))));
        QVERIFY(rows.last().startsWith(QStringLiteral("trackBopType")));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSetupDiff)
#include "test_setup_diff.moc"
