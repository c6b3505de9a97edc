// The examine page, the chooser of the setup to compare with and the side-by-side view, on
// real widgets offscreen.
#include "app/my_app.h"
#include "gui_helpers.h"
#include "logic/local_manager.h"
#include "temp_home.h"
#include "widgets/controls/switcher.h"
#include "widgets/controls/toggle_switch.h"
#include "widgets/examine/compare_chooser.h"
#include "widgets/examine/compare_setups_view.h"
#include "widgets/examine/examine_setup_view.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/title_general.h"
#include "widgets/frame/ui_state.h"
#include "widgets/setups/setup_card.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Relative to the temporary home that writeFile() writes into; the closing slash lets each test
// append car folder, track and file name.
const QString kSetups = QStringLiteral("Documents/Assetto Corsa Competizione/Setups/");

// Reads one file from the fixtures folder given at build time. A missing file ends the whole run
// through qFatal, because QVERIFY's bare return does not fit in a function that returns bytes.
QByteArray fixture(const QString &relative)
{
    QFile file(QStringLiteral(TUNESHELF_FIXTURES_DIR "/acc-setups/Setups/") + relative);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relative));
    return file.readAll();
}

QByteArray bmw()
{
    return fixture(QStringLiteral("bmw_m4_gt3/Spa/DRY Q.json"));
}

// The real BMW setup with three values changed: one tyre pressure and the preload differ,
// and the second lacks "trackBopType".
QByteArray bmwChanged()
{
    // QByteArray::replace leaves the text as it is when the pattern does not occur, so each
    // pattern has to match the fixture byte for byte, spaces and tabs included. sideBySide()
    // counts the three differences and so notices a pattern that no longer matches.
    QByteArray b = bmw();
    b.replace("\"tyrePressure\": [ 57, 58, 57, 58 ]", "\"tyrePressure\": [ 57, 59, 57, 58 ]");
    b.replace("\"preload\": 10", "\"preload\": 12");
    // The comma before the key goes too; left behind, it would put a stray comma into the JSON.
    b.replace(",\n\t\"trackBopType\": 33", "");
    return b;
}

// Builds a setup in memory without writing a file. The user name is set afterwards and stays unset
// unless the caller gives one, as the marketplace entries do.
SetupPtr setupOf(const QString &name, const QByteArray &content, const QString &track,
                 std::optional<QString> username = {})
{
    auto setup = Setup::fromFile(name, content, track, {});
    setup->username = std::move(username);
    return setup;
}

// The texts the list shows, top to bottom.
QStringList listed(ExamineSetupView *view)
{
    // Reads the display text, which may be rounded; the full digits are in the tooltip role.
    QStringList out;
    auto *model = view->list()->model();
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->index(i, 0).data().toString();
    return out;
}

// `line` is a row of the table's model, where group headings count too, so it is not an index into
// diff().rows().
QString cell(CompareSetupsView *view, int line, int column)
{
    return view->table()->model()->index(line, column).data().toString();
}

// Examines `setup` by way of a card's button, so the page gets it as it does in the program. The
// card becomes a child of the page on top at that moment, which then owns and deletes it. The
// result is null when the click did not bring up an examine page, so callers can check it.
ExamineSetupView *examine(MyApp &app, const SetupPtr &setup)
{
    auto *card = new SetupCard(app.ui(), setup);
    card->setParent(app.navigator()->topPage());
    card->examineButton()->click();
    return qobject_cast<ExamineSetupView *>(app.navigator()->topPage());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Every test builds its own TempHome before its MyApp, so the app is
// destroyed first and the home outlives it. Tests that need local files write them and wait for
// local().init() before they create the app, as the chooser takes its candidates from what that
// scan found.
class TestExamineSetup : public QObject {
    Q_OBJECT
private slots:
    // Follows one real file through the examine page: the texts first, then the geometry, then two
    // made-up setups that push the list to its widest and its narrowest, and last a later setup
    // that must leave this page alone.
    void listsARealSetup()
    {
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        // A fixed size before showing, because widths and row rectangles are measured below.
        app.resize(1280, 800);
        app.show();
        const SetupPtr setup = setupOf(QStringLiteral("DRY Q.json"), bmw(), QStringLiteral("Spa"));
        ExamineSetupView *view = examine(app, setup);
        QVERIFY(view);
        QCOMPARE(app.navigator()->routeNames(),
                 QStringList({QStringLiteral("/mysetups"), QStringLiteral("/examineSetup")}));
        // Compares the pointers: the page must hold this very setup, not an equal copy.
        QCOMPARE(view->setup(), setup);
        QCOMPARE(view->findChild<TitleGeneral *>()->currentPage(), VP::MySetups);

        // Groups in the file's order, each value on one line, the advanced ones below.
        const QStringList texts = listed(view);
        // Row 0 is the part's heading, row 1 a group name and row 2 the first value; the geometry
        // checks below rely on these positions.
        QCOMPARE(texts.mid(0, 5),
                 QStringList({QStringLiteral("Basic setup"), QStringLiteral("tyres"),
                              QStringLiteral("tyreCompound : 0"),
                              QStringLiteral("tyrePressure : [57, 58, 57, 58]"),
                              QStringLiteral("alignment")}));
        // indexOf gives -1 for a text that is not there. Without the advanced heading the
        // comparison below fails; without the fuel line the tooltip check does, since an invalid
        // index holds no data.
        const int advanced = int(texts.indexOf(QStringLiteral("Advanced setup")));
        const int fuel = int(texts.indexOf(QStringLiteral("fuelPerLap : 4.074")));
        QVERIFY(advanced > fuel);
        // The whole value in the tooltip.
        QCOMPARE(view->list()->model()->index(fuel, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("fuelPerLap : 4.074408054351807"));
        QCOMPARE(view->list()->model()->index(2, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("tyreCompound : 0"));
        QCOMPARE(texts.mid(advanced + 1, 2), QStringList({QStringLiteral("mechanicalBalance"),
                                                          QStringLiteral("aRBFront : 3")}));
        QCOMPARE(texts.last(), QStringLiteral("preload : 10"));
        // trackBopType stands in the file outside the basic and advanced parts, so this page
        // leaves it out, while the comparison shows it under "Setup file".
        QVERIFY(!texts.contains(QStringLiteral("trackBopType : 33")));

        // The list stands at the page's left edge, below the bar, 200 wide or as much
        // wider as the values' lines need to stay on one row; a group name is drawn in
        // larger letters than a value's line.
        QListView *list = view->list();
        QVERIFY(list->width() > ExamineSetupView::kListWidth);
        QVERIFY(list->width() <= ExamineSetupView::kMaxListWidth);
        // mapTo turns the list's own top left corner into the page's coordinates.
        QCOMPARE(list->mapTo(view, QPoint(0, 0)).x(), 0);
        QVERIFY(list->mapTo(view, QPoint(0, 0)).y() >= Theme::kBarHeight);
        const QRect group = list->visualRect(list->model()->index(1, 0));
        const QRect line = list->visualRect(list->model()->index(2, 0));
        QVERIFY(group.height() > line.height());
        QVERIFY(line.bottom() < list->viewport()->height());
        // A list of four numbers stays on one row.
        const QRect camber = list->visualRect(list->model()->index(
            int(texts.indexOf(QRegularExpression(QStringLiteral("staticCamber : .*")))), 0));
        // `line` is the height of a value known to fit on one row, so an equal height means that
        // this one did not wrap.
        QCOMPARE(camber.height(), line.height());
        // One too long for the widest list wraps inside it.
        QString longList;
        // Joins thirty numbers: i = 0 gives "0.25", i = 1 appends ", 1.25", and so on up to
        // "29.25". Only the first goes without a comma, which keeps the JSON list valid.
        for (int i = 0; i < 30; ++i)
            longList +=
                QStringLiteral("%1%2.25").arg(i ? QStringLiteral(", ") : QStringLiteral("")).arg(i);
        auto *wide = examine(app, setupOf(QStringLiteral("long.json"),
                                          QStringLiteral(R"({"carName": "x", "basicSetup": )"
                                                         R"({"g": {"v": [%1]}}})")
                                              .arg(longList)
                                              .toUtf8(),
                                          QStringLiteral("Spa")));
        QCOMPARE(wide->list()->width(), ExamineSetupView::kMaxListWidth);
        // Row 0 is the part's heading, row 1 the group g and row 2 its value v. `line` was copied
        // from the first page, so it still serves as the one-row height here.
        const QRect wrapped = wide->list()->visualRect(wide->list()->model()->index(2, 0));
        QVERIFY(wrapped.height() > line.height());
        // Closes the extra page, so the first examine page is on top again and the next card is
        // attached to that one.
        app.navigator()->close();

        // Short lines keep the list at its 200.
        auto *small = examine(app, setupOf(QStringLiteral("short.json"),
                                           R"({"carName": "x", "basicSetup": {"tyres": {"a": 1}}})",
                                           QStringLiteral("Spa")));
        QCOMPARE(small->list()->width(), ExamineSetupView::kListWidth);
        app.navigator()->close();

        QVERIFY(!view->notice()->isVisibleTo(view));
        // The file names its car, so the page offers a comparison; without a car the tile is null,
        // as filesThatAreNotSetups() checks.
        QVERIFY(view->compareTile());

        // The page keeps its setup when another one is examined later.
        examine(app, setupOf(QStringLiteral("other.json"), bmwChanged(), QStringLiteral("Spa")));
        app.navigator()->close();
        // The later setup comes from bmwChanged(), whose tyrePressure and preload lines read
        // differently, so a page that had switched to it would fail the comparison of texts and
        // not just the one of pointers.
        QCOMPARE(view->setup(), setup);
        QCOMPARE(listed(view), texts);
    }

    void filesThatAreNotSetups_data()
    {
        // QFETCH and QTEST find the columns by these names, and each row must stream its values in
        // this order.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("listsSomething");
        // The first byte cannot begin a JSON text, so parsing fails at once.
        QTest::newRow("not JSON")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0")
            << "This file is not a setup: its content is not JSON, so there are no values to show."
            << false;
        // 1100 lists inside one another are well-formed JSON but go past the 1024 levels that the
        // notice names, so the user must read about the depth and not that the content is no JSON.
        // The + joins the pieces before << hands them over as one value.
        QTest::newRow("nested too deeply")
            << R"({"carName": "bmw_m4_gt3", "basicSetup": )" + QByteArray(1100, '[') +
                   QByteArray(1100, ']') + "}"
            << "This setup is nested too deeply to show: its values go more than 1024 levels "
               "deep."
            << false;
        // Empty content is no JSON either, yet it has a sentence of its own, so it must be told
        // apart from the first case.
        QTest::newRow("empty") << QByteArray()
                               << "This setup is empty: there are no values to show." << false;
        // Valid JSON, but with a list at the top where a setup has an object.
        QTest::newRow("a JSON list") << QByteArray("[1, 2, 3]")
                                     << "This file is not a setup: its content is not a JSON "
                                        "object, so there are no values to show."
                                     << false;
        QTest::newRow("no parts") << QByteArray(R"({"carName": "bmw_m4_gt3"})")
                                  << "This file holds no setup values: it has no \"basicSetup\" "
                                     "and no \"advancedSetup\" groups."
                                  << false;
        // The one row whose values are still listed: they can be read without a car name, and the
        // notice only explains why there is nothing to compare with.
        QTest::newRow("no car") << QByteArray(R"({"basicSetup": {"tyres": {"a": 1}}})")
                                << "This file names no car, so it cannot be compared with other "
                                   "setups."
                                << true;
    }
    // Each row must show its notice and offer no comparison; whether the list holds anything
    // depends on the row.
    void filesThatAreNotSetups()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, listsSomething);
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        ExamineSetupView *view =
            examine(app, setupOf(QStringLiteral("odd.json"), content, QStringLiteral("Spa")));
        QVERIFY(view);
        QVERIFY(view->notice()->isVisibleTo(view));
        // Compares with the current row's "notice" column, which is why that column needs no
        // QFETCH.
        QTEST(view->notice()->text(), "notice");
        QCOMPARE(view->list()->model()->rowCount() > 0, listsSomething);
        QVERIFY(!view->compareTile());
    }

    // Starts the program on the examine route itself, with no card clicked before, so the page has
    // to cope with a missing setup and say so.
    void withoutASetup()
    {
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/examineSetup"));
        app.show();
        auto *view = qobject_cast<ExamineSetupView *>(app.navigator()->topPage());
        QVERIFY(view);
        QCOMPARE(view->notice()->text(), QStringLiteral("There is no setup to show."));
        QVERIFY(view->notice()->isVisibleTo(view));
    }

    // Goes through the chooser from the tile to Cancel: which setups it offers and in what order,
    // how the search narrows them, and what it says when the search or the car leaves nothing.
    void chooserOffersTheSameCar()
    {
        TempHome home;
        home.writeFile(kSetups + QStringLiteral("bmw_m4_gt3/Spa/DRY Q.json"), bmw());
        home.writeFile(kSetups + QStringLiteral("bmw_m4_gt3/Spa/wet.json"), bmwChanged());
        home.writeFile(kSetups + QStringLiteral("bmw_m4_gt3/monza/b race.json"), bmwChanged());
        home.writeFile(kSetups + QStringLiteral("bmw_m4_gt3/monza/a quali.json"), bmwChanged());
        // Lies in the right car's folder but holds no JSON; the expected rows below leave it out.
        home.writeFile(kSetups + QStringLiteral("bmw_m4_gt3/Spa/notes.json"), "not a setup");
        home.writeFile(
            kSetups + QStringLiteral("ferrari_296_gt3/Spa/FRI3.json"),
            fixture(QStringLiteral("ferrari_296_gt3/Spa/FRI3_296_SPA_Q_20_25_v1.10.2.json")));
        QVERIFY(await(home.local().init()));
        // The marketplace: a BMW setup of another user, one equal to a local file (listed
        // once), and a setup of another car.
        auto market = std::make_shared<SetupList>(SetupList{
            setupOf(QStringLiteral("shared.json"),
                    bmwChanged().replace("\"fuel\": 14", "\"fuel\": 30"), QStringLiteral("Spa"),
                    QStringLiteral("alice")),
            setupOf(QStringLiteral("wet.json"), bmwChanged(), QStringLiteral("Spa"),
                    QStringLiteral("bob")),
            setupOf(
                QStringLiteral("FRI3.json"),
                fixture(QStringLiteral("ferrari_296_gt3/Spa/FRI3_296_SPA_Q_20_25_v1.10.2.json")),
                QStringLiteral("Spa"), QStringLiteral("carol"))});
        // Alice's setup gets another fuel value so that it equals none of the local files. Bob's
        // wet.json matches the local one in name, track and content and is expected to merge with
        // it.
        home.catalogue().setMarketplaceSetups(market);

        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        SetupPtr dry;
        // The examined setup has to be the one the scan produced, so it is looked up by name
        // instead of being built with setupOf().
        for (const auto &s : home.local().localSetups())
            if (s->name == QStringLiteral("DRY Q.json"))
                dry = s;
        QVERIFY(dry);
        ExamineSetupView *view = examine(app, dry);
        QVERIFY(view && view->compareTile());
        QTest::mouseClick(view->compareTile(), Qt::LeftButton);
        // The chooser is a dialog, so it is found through top(), while examine() reads pages
        // through topPage().
        auto *chooser = qobject_cast<CompareChooser *>(app.navigator()->top());
        QVERIFY(chooser);

        // The other BMW setups, each once: those of Spa first, then by name.
        QStringList rows;
        // A row reads as name without extension, track in capitals, owner and sources.
        for (int i = 0; i < chooser->shown().size(); ++i)
            rows << chooser->rowTexts(i).join(QStringLiteral(" | "));
        // The examined DRY Q itself is missing from its own list. Bob's copy of wet is folded into
        // the local row, which keeps "you" as owner and names both sources. The quali and race
        // files hold the same bytes as wet, yet stay rows of their own under their own names and
        // track. The race file was written before the quali one, so the order comes from sorting
        // and not from creation.
        QCOMPARE(rows, QStringList({QStringLiteral("shared | SPA | alice | marketplace"),
                                    QStringLiteral("wet | SPA | you | local, marketplace"),
                                    QStringLiteral("a quali | MONZA | you | local"),
                                    QStringLiteral("b race | MONZA | you | local")}));

        // The search narrows by name, track or owner; every word must match.
        chooser->searchField()->setText(QStringLiteral("monza"));
        // The filter follows the text at once, so no wait is needed. The next search, in capitals,
        // finds alice, so case does not matter.
        QCOMPARE(chooser->shown().size(), 2);
        chooser->searchField()->setText(QStringLiteral("ALICE"));
        QCOMPARE(chooser->shown().size(), 1);
        QCOMPARE(chooser->shown().first()->name, QStringLiteral("shared.json"));
        chooser->searchField()->setText(QStringLiteral("monza race"));
        // "monza" matches the track of two setups but "race" only the name of one, so the words
        // may match in different columns as long as each matches somewhere.
        QCOMPARE(chooser->shown().size(), 1);
        chooser->searchField()->setText(QStringLiteral("nothing like it"));
        QVERIFY(chooser->shown().isEmpty());
        // The note takes the table's place; they are not shown together.
        QVERIFY(chooser->emptyNote()->isVisibleTo(chooser));
        QCOMPARE(chooser->emptyNote()->text(), QStringLiteral("No setup matches the search."));
        QVERIFY(!chooser->table()->isVisibleTo(chooser));

        // Nothing chosen yet: the button waits; Cancel leaves the examine page as it was.
        chooser->searchField()->clear();
        QVERIFY(!chooser->compareButton()->isEnabled());
        chooser->cancelButton()->click();
        QCOMPARE(app.navigator()->routeNames(),
                 QStringList({QStringLiteral("/mysetups"), QStringLiteral("/examineSetup")}));

        // A setup alone of its car has nothing to compare with.
        SetupPtr ferrari;
        for (const auto &s : home.local().localSetups())
            if (s->name == QStringLiteral("FRI3.json"))
                ferrari = s;
        // Emptying the marketplace leaves the local file as the only setup of this car.
        home.catalogue().setMarketplaceSetups(std::make_shared<SetupList>());
        UiState ui(home.state());
        // Built directly, without the navigator. It is declared after `ui`, so it is destroyed
        // before the state it was given.
        CompareChooser alone(ui, ferrari, {});
        // candidates() is empty here before any search, unlike shown() above, and the note
        // therefore gives another reason than the search one.
        QVERIFY(alone.candidates().isEmpty());
        QCOMPARE(alone.emptyNote()->text(),
                 QStringLiteral("There are no other setups of this car to compare with."));
    }

    // Walks from the examine page through the chooser to the comparison, checks every line of the
    // table, then filters it, unfilters it and goes back.
    void sideBySide()
    {
        TempHome home;
        home.writeFile(kSetups + QStringLiteral("bmw_m4_gt3/Spa/DRY Q.json"), bmw());
        home.writeFile(kSetups + QStringLiteral("bmw_m4_gt3/Spa/wet.json"), bmwChanged());
        QVERIFY(await(home.local().init()));
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.resize(1280, 800);
        app.show();
        SetupPtr dry;
        for (const auto &s : home.local().localSetups())
            if (s->name == QStringLiteral("DRY Q.json"))
                dry = s;
        ExamineSetupView *examinePage = examine(app, dry);
        examinePage->openChooser();
        auto *chooser = qobject_cast<CompareChooser *>(app.navigator()->top());
        QVERIFY(chooser);
        // Two files of this car exist, and the examined one is not offered, so one row is left.
        QCOMPARE(chooser->shown().size(), 1);

        // A double click on the row compares.
        QTableView *table = chooser->table();
        // visualRect answers in the viewport's coordinates, and item views take their mouse events
        // there, so the clicks go to the viewport and not to the table.
        const QRect row = table->visualRect(table->model()->index(0, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
        // One click only selects the row, which enables the button; the page does not change until
        // the double click.
        QVERIFY(chooser->compareButton()->isEnabled());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row.center());
        QVERIFY(gui::waitForTop(app.navigator(), QStringLiteral("/compareSetups")));
        // The chooser's own route is gone: the comparison lies directly on the examine page.
        QCOMPARE(app.navigator()->routeNames(),
                 QStringList({QStringLiteral("/mysetups"), QStringLiteral("/examineSetup"),
                              QStringLiteral("/compareSetups")}));
        auto *view = qobject_cast<CompareSetupsView *>(app.navigator()->topPage());
        QVERIFY(view);
        // The examined setup is the first column and the chosen one the second.
        QCOMPARE(view->first(), dry);
        QCOMPARE(view->second()->name, QStringLiteral("wet.json"));

        // All 96 values of the game's file, three of them differing.
        QCOMPARE(view->countLabel()->text(), QStringLiteral("3 of 96 values differ"));
        // A value found in only one of the files has a row too: trackBopType is missing from the
        // second and still counts towards the 96. shownRows() leaves out the headings, which the
        // model's rowCount() includes.
        QCOMPARE(view->shownRows().size(), 96);
        QAbstractItemModel *model = view->table()->model();
        QCOMPARE(model->headerData(CompareSetupsView::FirstColumn, Qt::Horizontal).toString(),
                 QStringLiteral("DRY Q"));
        QCOMPARE(model->headerData(CompareSetupsView::SecondColumn, Qt::Horizontal).toString(),
                 QStringLiteral("wet"));
        // Headings stand above each group's rows; the differing rows carry the marker and
        // the tint, the others neither.
        QCOMPARE(cell(view, 0, CompareSetupsView::ValueColumn), QStringLiteral("Setup file"));
        QCOMPARE(cell(view, 1, CompareSetupsView::ValueColumn), QStringLiteral("carName"));
        QCOMPARE(cell(view, 2, CompareSetupsView::ValueColumn),
                 QStringLiteral("basicSetup › tyres"));
        QStringList marked;
        for (int i = 0; i < model->rowCount(); ++i) {
            // The role holds the line's index into diff().rows(), or a negative number for a
            // heading, which must be skipped before it is used as an index.
            const int diffRow = model->index(i, 0).data(CompareSetupsView::kRowRole).toInt();
            if (diffRow < 0)
                continue; // a heading
            const bool differs = view->diff().rows()[diffRow].differs();
            QCOMPARE(cell(view, i, CompareSetupsView::MarkerColumn),
                     differs ? QStringLiteral("≠") : QStringLiteral(""));
            // The tint covers all four cells of a differing row, not just the marker.
            for (int c : {0, 1, 2, 3})
                QCOMPARE(model->index(i, c).data(Qt::BackgroundRole).isValid(), differs);
            if (differs)
                marked << cell(view, i, CompareSetupsView::ValueColumn) + QStringLiteral(": ") +
                              cell(view, i, CompareSetupsView::FirstColumn) +
                              QStringLiteral(" | ") +
                              cell(view, i, CompareSetupsView::SecondColumn);
        }
        // Lists are compared element by element with positions counted from 0: [57, 58, 57, 58]
        // against [57, 59, 57, 58] differs at [1] alone. A value missing from one file is spelt
        // out instead of leaving an empty cell.
        QCOMPARE(marked, QStringList({QStringLiteral("tyrePressure [1]: 58 | 59"),
                                      QStringLiteral("preload: 10 | 12"),
                                      QStringLiteral("trackBopType: 33 | — not in this setup")}));

        // Only the differences, under their headings; and back to every value.
        QTest::mouseClick(view->onlyDifferencesSwitch(), Qt::LeftButton);
        QVERIFY(view->onlyDifferences());
        QVERIFY(view->onlyDifferencesSwitch()->isOn());
        // Three values remain, while the model has six rows, as each of them stands under a
        // heading of its own here.
        QCOMPARE(view->shownRows().size(), 3);
        QStringList lines;
        for (int i = 0; i < model->rowCount(); ++i)
            lines << cell(view, i, CompareSetupsView::ValueColumn);
        // "Setup file" now comes last: carName, which stood under it at the top, is equal in both
        // files and has gone with its heading.
        QCOMPARE(
            lines,
            QStringList({QStringLiteral("basicSetup › tyres"), QStringLiteral("tyrePressure [1]"),
                         QStringLiteral("advancedSetup › drivetrain"), QStringLiteral("preload"),
                         QStringLiteral("Setup file"), QStringLiteral("trackBopType")}));
        // The count describes the whole comparison, so the filter does not change it.
        QCOMPARE(view->countLabel()->text(), QStringLiteral("3 of 96 values differ"));
        QTest::mouseClick(view->onlyDifferencesSwitch(), Qt::LeftButton);
        QVERIFY(!view->onlyDifferences());
        QCOMPARE(view->shownRows().size(), 96);

        // Back returns to the examine page.
        view->backButton()->click();
        QVERIFY(gui::waitForTop(app.navigator(), QStringLiteral("/examineSetup")));
    }

    // Every way back closes the page on top and nothing else: the Back control, Esc,
    // Alt+Left and the mouse's back button over the values.
    void wayBack_data()
    {
        QTest::addColumn<bool>("fromCompare");
        QTest::addColumn<QString>("way");
        // Two pages times four ways make eight rows, with names such as "Esc from compare".
        for (const bool compare : {false, true})
            for (const char *way : {"button", "Esc", "Alt+Left", "mouse back"})
                QTest::addRow("%s from %s", way, compare ? "compare" : "examine")
                    << compare << QString::fromLatin1(way);
    }
    // Each row opens one page, leaves it in one way and checks that exactly that page has gone.
    void wayBack()
    {
        QFETCH(bool, fromCompare);
        QFETCH(QString, way);
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.resize(1024, 700);
        app.show();
        // The key presses go to the focused widget, and there is none until the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&app));
        Navigator *nav = app.navigator();
        const SetupPtr dry = setupOf(QStringLiteral("DRY Q.json"), bmw(), QStringLiteral("Spa"));
        ExamineSetupView *examinePage = examine(app, dry);
        QWidget *page = examinePage;
        QToolButton *back = examinePage->backButton();
        QWidget *values = examinePage->list()->viewport();
        // The routes that must remain: from the examine page just the start page, from the
        // comparison the examine page as well.
        QStringList expected = {QStringLiteral("/mysetups")};
        if (fromCompare) {
            auto *compare = new CompareSetupsView(
                app.ui(), dry,
                setupOf(QStringLiteral("wet.json"), bmwChanged(), QStringLiteral("Spa")));
            // Opens the comparison directly, without the chooser. `page`, `back` and `values` then
            // point at it, so the steps below are the same for both pages.
            nav->open(QStringLiteral("/compareSetups"), compare);
            page = compare;
            back = compare->backButton();
            values = compare->table()->viewport();
            expected << QStringLiteral("/examineSetup");
        }
        QVERIFY(back->isVisible());
        // Waits until the focus has moved into the page; a key sent earlier would go to some other
        // widget. Having no focused widget counts as not yet.
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));

        if (way == QStringLiteral("button"))
            gui::click(back);
        else if (way == QStringLiteral("Esc"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (way == QStringLiteral("Alt+Left"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(values, Qt::BackButton, {}, QPoint(40, 40));
        // The first comparison waits for the page to close. The pause and the second one catch a
        // single key or click that closes another page a moment later.
        QTRY_COMPARE(nav->routeNames(), expected);
        QTest::qWait(20);
        QCOMPARE(nav->routeNames(), expected);
    }

    // Esc with the chooser open over the examine page closes the chooser alone; Alt+Left
    // and the mouse's back button over the chooser leave the page where it is.
    void aDialogOverThePageKeepsItsKeys()
    {
        TempHome home;
        // The chooser needs one candidate; the examined setup itself exists only in memory.
        home.writeFile(kSetups + QStringLiteral("bmw_m4_gt3/Spa/wet.json"), bmwChanged());
        QVERIFY(await(home.local().init()));
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        Navigator *nav = app.navigator();
        ExamineSetupView *view =
            examine(app, setupOf(QStringLiteral("DRY Q.json"), bmw(), QStringLiteral("Spa")));
        view->openChooser();
        // My Setups, the examine page and the chooser, which has a route of its own.
        QCOMPARE(nav->routeNames().size(), 3);
        auto *chooser = qobject_cast<CompareChooser *>(nav->top());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QTest::mouseClick(chooser, Qt::BackButton, {}, QPoint(20, 20));
        // Still three routes, so neither the chooser nor the page below it has reacted.
        QCOMPARE(nav->routeNames().size(), 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(nav->routeNames(),
                     QStringList({QStringLiteral("/mysetups"), QStringLiteral("/examineSetup")}));
        // Gives a second close from the same Esc time to happen, which would take the examine page
        // along with the chooser.
        QTest::qWait(20);
        QCOMPARE(nav->routeNames(),
                 QStringList({QStringLiteral("/mysetups"), QStringLiteral("/examineSetup")}));
    }

    // The bar marks the page the user came from; its tab goes back there, and another tab
    // opens its page on top as ever.
    void barMarksWhereTheUserCameFrom_data()
    {
        // `tab` counts in the bar's order: My Setups, Marketplace, MoTeC.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("tab");
        QTest::newRow("My Setups") << "/mysetups" << 0;
        QTest::newRow("Marketplace") << "/onlinesetups" << 1;
    }
    void barMarksWhereTheUserCameFrom()
    {
        QFETCH(QString, from);
        QFETCH(int, tab);
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        Navigator *nav = app.navigator();
        // The app already starts on My Setups, and opening it again would put a second copy on the
        // stack.
        if (from != QStringLiteral("/mysetups"))
            nav->open(from);
        // The routes below the examine page, for example My Setups and the marketplace page in the
        // second row; the tab click has to bring back exactly these.
        const QStringList below = nav->routeNames();
        const SetupPtr dry = setupOf(QStringLiteral("DRY Q.json"), bmw(), QStringLiteral("Spa"));
        ExamineSetupView *view = examine(app, dry);
        nav->open(QStringLiteral("/compareSetups"),
                  new CompareSetupsView(
                      app.ui(), dry,
                      setupOf(QStringLiteral("wet.json"), bmwChanged(), QStringLiteral("Spa"))));
        // The comparison lies on the examine page, not on the page the user came from, so its bar
        // has to look further down than the page directly beneath it.
        for (QWidget *page : {static_cast<QWidget *>(view), nav->topPage()}) {
            auto *bar = page->findChild<TitleGeneral *>();
            for (int i = 0; i < 3; ++i)
                QCOMPARE(bar->isTabMarked(i), i == tab);
        }

        // The marked tab from the comparison: back past the examine page.
        auto *bar = nav->topPage()->findChild<TitleGeneral *>();
        QPushButton *tabs[3] = {bar->mySetupsTab(), bar->marketplaceTab(), bar->motecTab()};
        gui::click(tabs[tab]);
        // Two pages close with one click, and the page that was already there comes back instead
        // of a new one.
        QTRY_COMPARE(nav->routeNames(), below);

        // Another tab from the examine page opens its page over it.
        view = examine(app, dry);
        // The first examine page was closed by the tab, so both the page and its bar are taken
        // anew.
        bar = view->findChild<TitleGeneral *>();
        QPushButton *other = tab == 0 ? bar->marketplaceTab() : bar->mySetupsTab();
        gui::click(other);
        // Coming from the marketplace, the routes end up with /mysetups both at the bottom and on
        // top: an unmarked tab opens a new page even when one of that route lies further down.
        QCOMPARE(nav->routeNames(), below + QStringList({QStringLiteral("/examineSetup"),
                                                         tab == 0 ? QStringLiteral("/onlinesetups")
                                                                  : QStringLiteral("/mysetups")}));
    }

    // Floats rounded to what tells them apart, integers whole, every digit in the tooltip.
    void comparedValuesReadAsADriverReadsThem()
    {
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        // Takes the numbers as text, so that their digits reach the file as they are written here.
        const auto file = [](const char *camber, const char *toe) {
            return QStringLiteral(R"({"carName": "x", "basicSetup": {"alignment": )"
                                  R"({"camber": %1, "toe": %2, "caster": 7}}})")
                .arg(QLatin1String(camber), QLatin1String(toe))
                .toUtf8();
        };
        auto *view = qobject_cast<CompareSetupsView *>(app.navigator()->open(
            QStringLiteral("/compareSetups"),
            new CompareSetupsView(app.ui(),
                                  setupOf(QStringLiteral("a.json"),
                                          file("-2.60436646451", "0.12344"), QStringLiteral("Spa")),
                                  setupOf(QStringLiteral("b.json"), file("-2.60441", "0.12344"),
                                          QStringLiteral("Spa")))));
        QStringList shown;
        QAbstractItemModel *model = view->table()->model();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i, 0).data(CompareSetupsView::kRowRole).toInt() >= 0)
                shown << cell(view, i, CompareSetupsView::ValueColumn) + QStringLiteral(": ") +
                             cell(view, i, CompareSetupsView::FirstColumn) + QStringLiteral(" | ") +
                             cell(view, i, CompareSetupsView::SecondColumn);
        // Three decimals would show both cambers as -2.604 and four as -2.6044, so it takes five
        // to tell -2.60437 from -2.60441. The toes are equal and keep the usual three, and the
        // whole number 7 gets none.
        QCOMPARE(shown, QStringList({QStringLiteral("carName: x | x"),
                                     QStringLiteral("camber: -2.60437 | -2.60441"),
                                     QStringLiteral("toe: 0.123 | 0.123"),
                                     QStringLiteral("caster: 7 | 7")}));
        // Stays -1 when the line is missing; the index is then invalid, its tooltip empty and the
        // check below fails.
        int camberLine = -1;
        for (int i = 0; i < model->rowCount(); ++i)
            if (cell(view, i, CompareSetupsView::ValueColumn) == QStringLiteral("camber"))
                camberLine = i;
        // The cell shows -2.60437, so the remaining digits can only be read here, on the tooltip's
        // last line.
        QVERIFY(model->index(camberLine, CompareSetupsView::FirstColumn)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .endsWith(QStringLiteral("\n-2.60436646451")));
    }

    // Covers the two comparisons without a table to read: one where the filter leaves nothing and
    // one where a file cannot be parsed.
    void sameValuesAndSetupsThatCannotBeCompared()
    {
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        const SetupPtr a = setupOf(QStringLiteral("a.json"), bmw(), QStringLiteral("Spa"));

        // The same values under another name: nothing differs, nothing left to show when
        // only the differences are asked for.
        auto *same = qobject_cast<CompareSetupsView *>(app.navigator()->open(
            QStringLiteral("/compareSetups"),
            new CompareSetupsView(
                app.ui(), a, setupOf(QStringLiteral("b.json"), bmw(), QStringLiteral("monza")))));
        // File name and track differ, but they are not values in the file and so do not count.
        QCOMPARE(same->countLabel()->text(),
                 QStringLiteral("No differences: all 96 values are the same."));
        // Sets the filter through the method; sideBySide() covers the click on the switch.
        same->setOnlyDifferences(true);
        QVERIFY(same->shownRows().isEmpty());
        QVERIFY(same->notice()->isVisibleTo(same));
        QCOMPARE(same->notice()->text(), QStringLiteral("Both setups hold the same values."));

        // A file that is not JSON: a sentence in place of the table.
        auto *broken = qobject_cast<CompareSetupsView *>(
            app.navigator()->open(QStringLiteral("/compareSetups"),
                                  new CompareSetupsView(app.ui(), a,
                                                        setupOf(QStringLiteral("broken.json"),
                                                                "{\"carName\": \"bmw_m4_gt3\",",
                                                                QStringLiteral("Spa")))));
        // The content breaks off after a comma with its brace still open. The notice names the
        // file at fault, without its extension, as either side could be the broken one.
        QVERIFY(broken->notice()->isVisibleTo(broken));
        QCOMPARE(
            broken->notice()->text(),
            QStringLiteral("\"broken\" cannot be compared: it is not a setup file (its content is "
                           "not JSON)."));
        QVERIFY(!broken->table()->isVisibleTo(broken));
        // With no values to filter, the switch has nothing to act on.
        QVERIFY(!broken->onlyDifferencesSwitch()->isEnabled());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file has to be included
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestExamineSetup)
#include "test_examine_setup.moc"
