// The MoTeC page against the reference service with a real MoTeC folder: the watch feeding
// the open page, the setup choice for a log's car and track, the upload through to "Done"
// and the log in the creator's share window, uploads that fail, and a page that closed
// while the watch still held its callback.
#include "app/my_app.h"
#include "gendata.h"
#include "gui_helpers.h"
#include "logic/access_handler.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "logic/service_protocol.h"
#include "service_fixture.h"
#include "service_process.h"
#include "temp_home.h"
#include "test_http_server.h"
#include "widgets/controls/snack_bar.h"
#include "widgets/controls/switcher.h"
#include "widgets/frame/modal_layer.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/title_general.h"
#include "widgets/frame/ui_state.h"
#include "widgets/motec/lap_chart.h"
#include "widgets/motec/motec.h"
#include "widgets/motec/motec_card.h"
#include "widgets/motec/motec_confirmation.h"
#include "widgets/motec/motec_log_list_view.h"
#include "widgets/motec/motec_setup_choice.h"
#include "widgets/setups/setup_card.h"
#include "widgets/share/setup_share_window.h"
#include "widgets/share/shared_log_list.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <memory>

namespace {

// The log names carry track, car, a number and a date. The tests expect lists to run from the
// latest date in the name to the earliest, so kNewer (2024.09.10) stands above kOlder
// (2024.03.09), and kElsewhere (2024.01.02) would come last.
const QString kCar = QStringLiteral("bmw_m4_gt3");
const QString kTrack = QStringLiteral("Spa");
const QString kOlder = QStringLiteral("Spa-bmw_m4_gt3-1-2024.03.09-14.05.00.ld");
const QString kNewer = QStringLiteral("Spa-bmw_m4_gt3-2-2024.09.10-18.59.58.ld");
const QString kElsewhere = QStringLiteral("monza-bmw_m4_gt3-3-2024.01.02-10.00.00.ld");

// A minimal setup file. `bop` gives setups of the same car different texts, as with the 3 and the
// 1 used for the two BMW setups below.
QString content(const QString &car, int bop)
{
    return QStringLiteral("{\n\t\"carName\": \"%1\",\n\t\"trackBopType\": %2\n}").arg(car).arg(bop);
}

// The id is computed from the same name, text and track that go into the fields, so changing one
// of them here changes the id as well.
SetupPtr setupOf(const QString &name, const QString &car, const QString &track, int bop)
{
    const QString text = content(car, bop);
    return std::make_shared<Setup>(SetupFields{
        .name = name, .content = text, .track = track, .id = Setup::localId(name, text, track)});
}

// Alice shares a setup for everyone; bob installed it, has one of his own for the same car
// and track and one for another car. Bob is logged in with the catalogue loaded; his MoTeC
// folder holds one log; the window shows the MoTeC page.
struct World {
    // The order of these members matters: ui is built from home.state(), and members are destroyed
    // in reverse, so the window and the navigator it owns go before the state they use. `nav` is a
    // plain pointer because its parent, the window, deletes it.
    TempHome home;
    UiState ui{home.state()};
    QWidget window;
    Navigator *nav = new Navigator(&window);
    SetupPtr shared = setupOf(QStringLiteral("league race.json"), kCar, kTrack, 3);
    SetupPtr own = setupOf(QStringLiteral("my own.json"), kCar, kTrack, 1);
    SetupPtr otherCar =
        setupOf(QStringLiteral("ferrari.json"), QStringLiteral("ferrari_296_gt3"), kTrack, 2);

    // The steps depend on their order. Alice must share before bob signs up, because signing up
    // changes who is logged in and the tests expect bob at the end. The files must be on disk
    // before the catalogue loads, and the routes must exist before "/motec" is opened.
    explicit World(const QString &serviceUrl)
    {
        useService(home, serviceUrl);
        signUp(home, QStringLiteral("alice"));
        // The policy is set only after the upload succeeded, since || stops at the first failure.
        // qFatal ends the run: a QVERIFY here would merely leave the constructor, and the test
        // would go on with a half-built world.
        if (!await(home.catalogue().uploadSetup(*shared)).ok() ||
            !await(home.catalogue().setSharingPolicy(*shared, QStringLiteral("everyone"))).ok())
            qFatal("alice could not share her setup");
        signUp(home, QStringLiteral("bob"));
        // Writing alice's setup with the same name, track and text is what makes it count as
        // installed for bob; no install step is run.
        for (const SetupPtr &s : {shared, own, otherCar})
            home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/Setups/%1/%2/%3")
                               .arg(s->getCarString(), s->track, s->name),
                           s->content.toUtf8());
        // Written before the load, so the page has one row as soon as it opens and tests can check
        // it without waiting.
        writeLog(kOlder);
        await(home.catalogue().init());
        MyApp::addRoutes(*nav, ui);
        window.resize(1200, 1000);
        nav->resize(1200, 1000);
        window.show();
        nav->open(QStringLiteral("/motec"));
    }

    // The default bytes are filler and hold no laps, so such a log ends up with "no lap data".
    // Tests that need lap times use writePair().
    QString writeLog(const QString &name, const QByteArray &bytes = QByteArray(4096, 'm'))
    {
        home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/MoTeC/") + name, bytes);
        return home.motecFolder() + QStringLiteral("/") + name;
    }

    // Makes `name` a log pair as the game writes it: an out lap, these timed laps, an in lap.
    QString writePair(const QString &name, const std::vector<int> &timedMs)
    {
        // The .ldx goes to disk before the .ld, so a watch that notices the .ld finds its
        // companion already there. The companion's name is the log's name plus "x". Calling this
        // again with the same name overwrites both files.
        gendata::LapRun run;
        run.outLapMs = 140000;
        run.timedMs = timedMs;
        run.inLapMs = 90000;
        // These header fields are the same for each pair, whatever its file name says. Tests on
        // the order of logs therefore rest on the date in the name and not on this one.
        const gendata::LdFields fields{"09/03/2024", "14:05:00", "Bob", "BMW M4 GT3", "Spa"};
        home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/MoTeC/") + name +
                           QStringLiteral("x"),
                       QByteArray::fromStdString(gendata::motecLdx(run)));
        return writeLog(
            name, QByteArray::fromStdString(gendata::motecLd(fields, std::string(8192, 'd'))));
    }

    // Looks at the top page and not at the top entry, so it still finds the MoTeC page while a
    // dialog lies over it. Null when another page is on top.
    MoTec *page() const { return qobject_cast<MoTec *>(nav->topPage()); }

    // The card of the log `name` on the page shown, scrolled into view.
    MotecCard *card(const QString &name) const
    {
        MoTec *p = page();
        if (!p)
            return nullptr;
        // Rows out of view have no card, so the row is scrolled to before its card is asked for.
        // Scrolling can take away the cards of other rows, so call this again instead of keeping
        // the pointer.
        for (int row = 0; row < p->list()->rowCount(); ++row) {
            if (p->list()->logs()->at(row)->name == name) {
                p->list()->scrollToRow(row);
                return p->list()->cardAt(row);
            }
        }
        return nullptr;
    }

    // Passes a null card on as a null tile, so it can wrap card() directly.
    static Switcher *tile(MotecCard *card)
    {
        return card ? qobject_cast<Switcher *>(card->trailing()) : nullptr;
    }

    // Taps the log's tile and returns the setup choice it opened.
    MotecSetupChoice *choose(const QString &name)
    {
        // Null when the log has no tile, or when the tap opened something other than the setup
        // choice.
        Switcher *t = tile(card(name));
        if (!t)
            return nullptr;
        gui::click(t);
        return qobject_cast<MotecSetupChoice *>(nav->top());
    }

    // The setup choice's way to the confirmation for alice's setup.
    MotecConfirmation *confirmation(const QString &name)
    {
        // Index 0 is alice's setup, because the choice lists it before bob's own. An own setup has
        // no select tile, hence the null check. The confirmation takes the place of the choice in
        // the navigator, so `choice` must not be used after the click.
        MotecSetupChoice *choice = choose(name);
        if (!choice || choice->setups().isEmpty() || !choice->selectTile(0))
            return nullptr;
        gui::click(choice->selectTile(0));
        return qobject_cast<MotecConfirmation *>(nav->top());
    }
};

QStringList namesOf(const MotecLogList &logs)
{
    QStringList out;
    for (const MotecLogPtr &log : logs)
        out << log->name;
    return out;
}

// A missing widget or label gives an empty string, so a comparison with the expected words fails
// instead of crashing.
QString labelText(QWidget *in, const QString &objectName)
{
    auto *label = in ? in->findChild<QLabel *>(objectName) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

// Apart from the test that brings its own server, the tests build a World on the running service.
// Changes the page makes on its own are awaited with QTRY macros; plain QCOMPARE marks what must
// hold at once.
class TestMotecPage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and before each data row, so alice and bob
    // sign up at a newly started service every time and nothing carries over from the test before.
    void init() { service_ = std::make_unique<ServiceProcess>(); }
    // Runs after the test function has returned, when its World is already destroyed, so the
    // service outlives the objects that talk to it.
    void cleanup() { service_.reset(); }

    void aNewLogAppearsWithinTheWatchSecond()
    {
        World w(service_->url());
        MoTec *page = w.page();
        QVERIFY(page);
        // Compares the pointers: the page must hold the very list of the local manager, not an
        // equal copy.
        QCOMPARE(page->logs().get(), w.home.local().motecLogs().get());
        QCOMPARE(page->list()->rowCount(), 1);
        QCOMPARE(page->bar()->currentPage(), VP::MoTec);
        MotecCard *first = w.card(kOlder);
        QVERIFY(first);
        QCOMPARE(first->carLabel()->text(), QStringLiteral("BMW M4 GT3"));
        QCOMPARE(first->trackLabel()->text(), QStringLiteral("SPA"));
        QVERIFY(first->ageLabel()->text().endsWith(QStringLiteral(" ago")));
        QCOMPARE(World::tile(first)->text(), QStringLiteral("Associate & Upload"));
        QCOMPARE(World::tile(first)->width(), MoTec::kTileWidth);

        // The game writes a newer log: the open page shows it on top within the second.
        w.writeLog(kNewer);
        // One second for the watch and half a second to spare.
        QTRY_COMPARE_WITH_TIMEOUT(page->list()->rowCount(), 2, 1500);
        // cardAt() gives null for a row without a card, so that is tested before the log is read;
        // the macro repeats both until they hold.
        QTRY_VERIFY(page->list()->cardAt(0) && page->list()->cardAt(0)->log()->name == kNewer);
        QCOMPARE(page->list()->cardAt(1)->log()->name, kOlder);
        // The same page object is still on top, so the list was updated in place and no new page
        // was opened.
        QCOMPARE(w.nav->topPage(), page);
    }

    // A card shows at once and gets the figures of its log's files once they are read.
    void cardsShowTheLapFigures()
    {
        World w(service_->url());
        MoTec *page = w.page();
        QTRY_VERIFY(w.card(kOlder) && w.card(kOlder)->hasFigures());
        QCOMPARE(w.card(kOlder)->figuresLabel()->text(), QStringLiteral("no lap data"));

        // Three timed laps between an out lap and an in lap make five laps in all.
        w.writePair(kNewer, {108020, 107312, 109870});
        QTRY_COMPARE_WITH_TIMEOUT(page->list()->rowCount(), 2, 1500);
        MotecCard *newer = w.card(kNewer);
        QVERIFY(newer);
        QTRY_VERIFY(newer->hasFigures());
        // 107312 ms is 60000 + 47312, so 1:47.312. It is the second timed lap, and the out lap
        // counts as lap 1, which makes it lap 3.
        QCOMPARE(newer->figuresLabel()->text(),
                 QStringLiteral("5 laps \u00B7 best 1:47.312 (lap 3)"));
        QVERIFY(newer->figuresLabel()->isVisible());
        QCOMPARE(w.card(kOlder)->figuresLabel()->text(), QStringLiteral("no lap data"));

        // The game goes on writing the log: the next change of the logs reads it again.
        w.writePair(kNewer, {108020, 107312, 109870, 106500});
        // Rewriting kNewer adds no name to the folder, so a third log is written to change the
        // list and set off the new reading.
        w.writeLog(QStringLiteral("Spa-bmw_m4_gt3-3-2024.10.01-10.00.00.ld"));
        QTRY_COMPARE_WITH_TIMEOUT(page->list()->rowCount(), 3, 1500);
        // The card is looked up on each try, because the log of 2024.10.01 goes on top and moves
        // kNewer down a row. Now there are 1 + 4 + 1 = 6 laps, and 106500 ms, the fourth timed
        // one, is lap 5.
        QTRY_COMPARE(w.card(kNewer)->figuresLabel()->text(),
                     QStringLiteral("6 laps \u00B7 best 1:46.500 (lap 5)"));
    }

    void ordersAndLeavesOutByLaps_data()
    {
        // `order` is the text of the menu entry, `fewest` the value stored in the setting, and
        // `shown` the short keys that the test turns into file names.
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("fewest");
        QTest::addColumn<QStringList>("shown");
        // a: 3 timed laps, best 1:50.000; b: 8, best 1:47.312; c: no figures; d: 1, 1:49.000;
        // the world's own log (older) has no figures either.
        QTest::newRow("date, every log")
            << "Date"
            << "0"
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                           QStringLiteral("d"), QStringLiteral("old")};
        // The best laps are 107312 (b), 109000 (d) and 110000 (a). Logs without figures have
        // nothing to compare, so they follow at the end, still by date.
        QTest::newRow("best lap, every log")
            << "Best lap"
            << "0"
            << QStringList{QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("a"),
                           QStringLiteral("c"), QStringLiteral("old")};
        // A limit of 1 is enough to drop the logs without figures, c and old; only 0 keeps them.
        QTest::newRow("date, 1 lap")
            << "Date"
            << "1" << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")};
        // The limit counts timed laps and includes the number itself: a stays with exactly 3. d
        // has 1 timed lap and goes, although its out and in laps would bring it to 3 in all.
        QTest::newRow("date, 3 laps")
            << "Date"
            << "3" << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("best lap, 3 laps")
            << "Best lap"
            << "3" << QStringList{QStringLiteral("b"), QStringLiteral("a")};
        // The longest log has 8 timed laps, so the list ends up empty.
        QTest::newRow("date, 20 laps") << "Date"
                                       << "20" << QStringList{};
    }
    void ordersAndLeavesOutByLaps()
    {
        QFETCH(QString, order);
        QFETCH(QString, fewest);
        QFETCH(QStringList, shown);
        World w(service_->url());
        // The dates fall from a to d while the numbers before them rise from 4 to 7, and the files
        // are written in the order a to d. Only sorting by the date in the name gives the expected
        // order.
        const QHash<QString, QString> names = {
            {QStringLiteral("a"), QStringLiteral("Spa-bmw_m4_gt3-4-2025.05.04-10.00.00.ld")},
            {QStringLiteral("b"), QStringLiteral("Spa-bmw_m4_gt3-5-2025.05.03-10.00.00.ld")},
            {QStringLiteral("c"), QStringLiteral("Spa-bmw_m4_gt3-6-2025.05.02-10.00.00.ld")},
            {QStringLiteral("d"), QStringLiteral("Spa-bmw_m4_gt3-7-2025.05.01-10.00.00.ld")},
            {QStringLiteral("old"), kOlder}};
        w.writePair(names[QStringLiteral("a")], {110500, 110000, 111000});
        w.writePair(names[QStringLiteral("b")],
                    {109000, 108000, 107312, 108500, 107900, 110000, 108100, 108300});
        w.writeLog(names[QStringLiteral("c")]);
        w.writePair(names[QStringLiteral("d")], {109000});
        MoTec *page = w.page();
        QTRY_COMPARE_WITH_TIMEOUT(page->list()->rowCount(), 5, 1500);
        // Logs without lap data get an entry too, so five are awaited. Without this wait the
        // best-lap order and the limit would be checked before the times are known.
        QTRY_COMPARE(page->figures().size(), 5);

        // The list is compared right after these two steps with no waiting, so both the setting
        // and the menu must act on it at once.
        w.home.settings().updateSetting(MoTec::kMinimumLapsKey, fewest);
        gui::pick(page->orderMenu(), order);
        QCOMPARE(page->orderMenu()->currentText(), order);
        QStringList expected;
        for (const QString &key : shown)
            expected << names[key];
        QCOMPARE(namesOf(*page->list()->logs()), expected);
        // With nothing to sort or leave out, the view is given the watch's list itself; the
        // pointers are compared to show that no copy was made.
        if (order == QStringLiteral("Date") && fewest == QStringLiteral("0"))
            QCOMPARE(page->list()->logs().get(), w.home.local().motecLogs().get());
        // The watch's own list keeps its order.
        QCOMPARE(namesOf(*page->logs()),
                 QStringList({names[QStringLiteral("a")], names[QStringLiteral("b")],
                              names[QStringLiteral("c")], names[QStringLiteral("d")], kOlder}));

        // A new log (the newest, the fastest, 3 timed laps) keeps the order and the filter.
        const QString newest = QStringLiteral("Spa-bmw_m4_gt3-8-2025.06.01-10.00.00.ld");
        // Its date is later than a's and its best lap of 107000 beats b's 107312, so it belongs on
        // top in either order.
        w.writePair(newest, {107000, 107100, 107200});
        // Waits on the page's full list and not on the rows shown: with a limit of 20 the new log
        // never becomes a row.
        QTRY_COMPARE_WITH_TIMEOUT(page->logs()->size(), 6, 1500);
        QTRY_COMPARE(page->figures().size(), 6);
        // Three timed laps meet the limits 0, 1 and 3. With 20 the expected list stays empty.
        if (fewest.toInt() <= 3)
            expected.prepend(newest);
        QCOMPARE(namesOf(*page->list()->logs()), expected);
    }

    void theFiguresOpenTheLapChart()
    {
        World w(service_->url());
        w.writePair(kNewer, {108020, 107312, 109870});
        MoTec *page = w.page();
        QTRY_VERIFY(w.card(kNewer) && w.card(kNewer)->hasFigures());
        // Both logs must have been read first; a click on figures still missing would prove
        // nothing about "no lap data".
        QTRY_VERIFY(w.card(kOlder) && w.card(kOlder)->hasFigures());

        // "no lap data" opens nothing.
        gui::click(w.card(kOlder)->figuresLabel());
        QCOMPARE(w.nav->top(), page);

        gui::click(w.card(kNewer)->figuresLabel());
        auto *chart = qobject_cast<LapChart *>(w.nav->top());
        QVERIFY(chart);
        // The chart leaves out the out and in laps. Its best index counts from 0 within the timed
        // laps, so index 1 here is the lap the card calls lap 3.
        QCOMPARE(chart->summary().timesMs, QList<qint64>({108020, 107312, 109870}));
        QCOMPARE(chart->bestIndex(), 1);
        // The best lap is the shortest bar, drawn green; the others grey.
        QVERIFY(chart->barRect(1).height() < chart->barRect(0).height());
        // Longer laps have taller bars: 107312, 108020, 109870 gives the order 1, 0, 2.
        QVERIFY(chart->barRect(0).height() < chart->barRect(2).height());
        QVERIFY(chart->barRect(1).height() > 0);
        const QImage drawn = chart->grab().toImage();
        // barRect() is in widget coordinates while the image is in device pixels. With a ratio of
        // 2, the point (50, 100) is read at (100, 200); without the factor, scaled screens would
        // give the wrong pixel.
        const qreal ratio = drawn.devicePixelRatio();
        auto colourAt = [&](QPointF at) { return drawn.pixelColor((at * ratio).toPoint()); };
        QCOMPARE(colourAt(chart->barRect(1).center()), Theme::kGreen);
        QCOMPARE(colourAt(chart->barRect(0).center()), Theme::kGrey);
        QCOMPARE(colourAt(chart->barRect(2).center()), Theme::kGrey);

        gui::click(chart->closeButton());
        QCOMPARE(w.nav->top(), page);

        gui::click(w.card(kNewer)->figuresLabel());
        // Closing takes the chart out of the navigator at once but deletes it a little later. The
        // QPointer becomes null then, which is what the last line waits for.
        QPointer<LapChart> again = qobject_cast<LapChart *>(w.nav->top());
        QVERIFY(again);
        QTest::keyClick(again, Qt::Key_Escape);
        QCOMPARE(w.nav->top(), page);
        QTRY_VERIFY(!again);
    }

    void onlyTheRowsInViewHaveCards()
    {
        World w(service_->url());
        // The second number is padded to two digits, so i = 7 gives the time 10.07.00. All 60
        // dates lie in 2025, which leaves kOlder in the last row, 60.
        for (int i = 0; i < 60; ++i)
            w.writeLog(QStringLiteral("Spa-bmw_m4_gt3-%1-2025.01.01-10.%2.00.ld")
                           .arg(i)
                           .arg(i, 2, 10, QLatin1Char('0')));
        MotecLogListView *list = w.page()->list();
        QTRY_COMPARE(list->rowCount(), 61);
        // The division gives the whole rows that fit, and two more allow for rows cut at the top
        // and bottom. With a height of 850 and rows of 100, that would be 8 + 2 = 10 cards.
        const int inView = list->viewport()->height() / MotecCard::kRowHeight + 2;
        QVERIFY(list->visibleCards().size() <= inView);
        QVERIFY(list->cardAt(0));
        QVERIFY(!list->cardAt(60));
        QTRY_VERIFY(list->verticalScrollBar()->isVisible());

        list->scrollToRow(60);
        QTRY_VERIFY(list->cardAt(60));
        QCOMPARE(list->cardAt(60)->log()->name, kOlder);
        QVERIFY(!list->cardAt(0));
        QVERIFY(list->visibleCards().size() <= inView);
        // The last row must be fully in view after the scroll, not cut off at the lower edge.
        QVERIFY(list->cardAt(60)->geometry().bottom() < list->viewport()->height());
    }

    void theChoiceListsSetupsOfTheLogsCarAndTrack()
    {
        World w(service_->url());
        // Bob has no setup for Monza, so this log serves the empty choice further down.
        w.writeLog(kElsewhere);
        QTRY_COMPARE(w.page()->list()->rowCount(), 2);

        MotecSetupChoice *choice = w.choose(kOlder);
        QVERIFY(choice);
        QCOMPARE(w.nav->routeNames(),
                 QStringList({QStringLiteral("/motec"), QStringLiteral("motec-setups")}));
        // entryOf() gives the layer that holds the dialog; the fixed size belongs to the box in
        // it, not to the layer.
        QCOMPARE(qobject_cast<ModalLayer *>(w.nav->entryOf(choice))->box()->size(),
                 MotecSetupChoice::kSize);
        QCOMPARE(labelText(choice, QStringLiteral("heading")),
                 QStringLiteral("Select the Setup you've used during this session."));
        // Alice's setup that bob installed, then his own; not the other car's.
        QStringList names;
        for (const SetupPtr &s : choice->setups())
            names << s->name;
        QCOMPARE(names,
                 QStringList({QStringLiteral("league race.json"), QStringLiteral("my own.json")}));
        QCOMPARE(choice->cards().size(), 2);
        for (SetupCard *card : choice->cards()) {
            QVERIFY(card->isHighlighted());
            QVERIFY(card->trailing()->width() <= MotecSetupChoice::kTrailingWidth);
        }
        QWidget *others = choice->cards()[0]->trailing();
        QCOMPARE(labelText(others, QStringLiteral("sharedBy")), QStringLiteral("Shared by"));
        QCOMPARE(labelText(others, QStringLiteral("username")), QStringLiteral("alice"));
        QCOMPARE(choice->selectTile(0)->text(), QStringLiteral("Select"));
        QWidget *mine = choice->cards()[1]->trailing();
        QCOMPARE(labelText(mine, QStringLiteral("yourSetup")), QStringLiteral("YOUR SETUP"));
        // An own setup has no select tile at all, so a null pointer is the expected answer.
        QVERIFY(!choice->selectTile(1));
        // Tapping the own setup chooses nothing.
        gui::click(mine);
        QCOMPARE(w.nav->top(), choice);

        // The label must not exist while there are setups; the empty choice below finds it by the
        // same name.
        QVERIFY(!choice->findChild<QLabel *>(QStringLiteral("noSetups")));

        // A tap outside closes it; a log of a track without setups says there are none.
        gui::tapOutsideDialog(w.nav);
        QCOMPARE(w.nav->routeNames(), QStringList({QStringLiteral("/motec")}));
        choice = w.choose(kElsewhere);
        QVERIFY(choice);
        QVERIFY(choice->setups().isEmpty());
        QVERIFY(choice->cards().isEmpty());
        QCOMPARE(labelText(choice, QStringLiteral("heading")),
                 QStringLiteral("Select the Setup you've used during this session."));
        QCOMPARE(labelText(choice, QStringLiteral("noSetups")),
                 QStringLiteral("There is no setup of the %1 at %2 in your library or on the "
                                "marketplace.")
                     .arg(choice->log()->getHumanCar(), choice->log()->getHumanTrack()));
    }

    void anUploadEndsInDoneAndReachesTheCreator()
    {
        World w(service_->url());
        // Replaces the filler log of the World with a real pair, since the lap figures are checked
        // at the end from alice's side.
        w.writePair(kOlder, {108020, 107312, 109870});
        MotecConfirmation *confirm = w.confirmation(kOlder);
        QVERIFY(confirm);
        QCOMPARE(w.nav->routeNames(),
                 QStringList({QStringLiteral("/motec"), QStringLiteral("motec-confirm")}));
        QCOMPARE(qobject_cast<ModalLayer *>(w.nav->entryOf(confirm))->box()->size(),
                 MotecConfirmation::kSize);
        // The dialog's setup comes from bob's loaded catalogue and is a different object from
        // w.shared, so it is compared with equals() and not by pointer.
        QVERIFY(confirm->setup()->equals(*w.shared));
        QCOMPARE(confirm->setup()->username, std::optional<QString>(QStringLiteral("alice")));
        QCOMPARE(confirm->log()->name, kOlder);
        QStringList texts;
        // Gathers the text of each label in the dialog, so the check depends on neither their
        // names nor their order, and a failure prints the missing text.
        for (QLabel *label : confirm->findChildren<QLabel *>())
            texts << label->text();
        for (const QString &expected :
             {QStringLiteral("Confirm this combination of data"), QStringLiteral("Setup"),
              QStringLiteral("Motec-data"),
              QStringLiteral("Once you've confirmed, your Motec-data will be uploaded. The Setup "
                             "creator will be able to download it for up to 30 days."),
              QStringLiteral("After this time, we do not guarantee the availability of the data on "
                             "our servers.")})
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        QCOMPARE(confirm->confirmTile()->text(), QStringLiteral("Confirm and upload"));
        QVERIFY(confirm->confirmTile()->isVisible());
        QVERIFY(!confirm->progressBar()->isVisible());

        // At 100 % the bar moves without end until the fresh page replaces the dialog.
        bool movingAtCompletion = false;
        // The dialog is deleted soon after this signal, so the state of its widgets is noted while
        // the signal is being sent. A maximum of 0 is how QProgressBar shows a busy bar without a
        // percentage.
        connect(confirm, &MotecConfirmation::completing, this, [&] {
            movingAtCompletion = confirm->progressBar()->isVisible() &&
                                 confirm->progressBar()->maximum() == 0 &&
                                 !confirm->confirmTile()->isVisible();
        });
        // Guarded pointers, because the upload ends with the dialog being deleted; `confirm`
        // itself must not be used after that.
        QPointer<MotecConfirmation> guard(confirm);
        QPointer<MoTec> oldPage(w.page());
        gui::click(confirm->confirmTile());
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 10000);
        QVERIFY(movingAtCompletion);
        QVERIFY(gui::waitForTop(w.nav, QStringLiteral("/motec")));
        // Two entries: the fresh page took the place of the dialog, and the page the upload began
        // on still lies beneath it.
        QCOMPARE(w.nav->routeNames(),
                 QStringList({QStringLiteral("/motec"), QStringLiteral("/motec")}));
        QVERIFY(w.page() != oldPage);
        Switcher *done = World::tile(w.card(kOlder));
        QVERIFY(done);
        QCOMPARE(done->text(), QStringLiteral("Done"));
        // Without a tap handler the tile is inert; the click that follows must open no dialog and
        // show no snack bar.
        QVERIFY(!done->params().onTap);
        gui::click(done);
        QCOMPARE(w.nav->top(), w.page());
        QVERIFY(!w.nav->currentSnackBar());

        // Alice sees bob's log in the share window of her setup.
        logIn(w.home, QStringLiteral("alice"));
        auto *share = SetupShareWindow::open(w.ui, *w.nav, w.shared, {});
        QTRY_COMPARE_WITH_TIMEOUT(share->logList()->model()->rowCount(), 1, 10000);
        // Only the start is compared, since the rest of the text depends on when the upload took
        // place.
        QVERIFY(share->logList()
                    ->model()
                    ->index(0, 0)
                    .data(Qt::DisplayRole)
                    .toString()
                    .startsWith(QStringLiteral("Uploaded by: BOB; Uploaded ")));
        // With the lap figures the log's files hold.
        QCOMPARE(share->logList()->model()->index(0, 0).data(SharedLogModel::FiguresRole),
                 QVariant(QStringLiteral("5 laps \u00B7 best 1:47.312 (lap 3)")));
    }

    void aRefusedUploadIsNotDone()
    {
        World w(service_->url());
        // The dialog is opened while the setup is still shared; had alice taken it offline first,
        // the test would not get as far as an upload.
        MotecConfirmation *confirm = w.confirmation(kOlder);
        QVERIFY(confirm);
        // Alice takes her setup offline meanwhile: the service refuses the log.
        logIn(w.home, QStringLiteral("alice"));
        QVERIFY(await(w.home.catalogue().takeOfflineSetup(*w.shared)).ok());
        // Both users share one session in this home, so bob has to log in again or the upload
        // would go out as alice's.
        logIn(w.home, QStringLiteral("bob"));
        gui::click(confirm->confirmTile());
        QTRY_VERIFY_WITH_TIMEOUT(confirm->failureLabel()->isVisible(), 10000);
        QCOMPARE(confirm->failureLabel()->text(),
                 QStringLiteral("The upload failed: the service refused it (status 404)."));
        QVERIFY(confirm->confirmTile()->isVisible());
        // The completion begun when the body had gone out replaces nothing.
        QTest::qWait(MotecConfirmation::kWaitBeforeReloadMs + 500);
        // The wait above is 500 ms longer than the delay before the reload, so a reload still
        // pending would have replaced the dialog by now.
        QCOMPARE(w.nav->top(), confirm);
        QCOMPARE(World::tile(w.card(kOlder))->text(), QStringLiteral("Associate & Upload"));
    }

    void aClosedConfirmationIgnoresLaterReports()
    {
        World w(service_->url());
        // A log large enough to be sent in many pieces.
        w.writeLog(kNewer, QByteArray(40 * 1024 * 1024, 'l'));
        QTRY_COMPARE(w.page()->list()->rowCount(), 2);
        MotecConfirmation *confirm = w.confirmation(kNewer);
        QVERIFY(confirm);
        QPointer<MotecConfirmation> guard(confirm);
        QPointer<MoTec> page(w.page());
        gui::click(confirm->confirmTile());
        // Some progress shows that sending has begun and the dialog is closed in the middle of it.
        // With a small log the upload could be over before the tap outside.
        QTRY_VERIFY(confirm->progress() > 0);
        gui::tapOutsideDialog(w.nav);
        QTRY_VERIFY(!guard);
        // Sending goes on, and the reload after it, but no page replaces anything.
        QTest::qWait(MotecConfirmation::kWaitBeforeReloadMs + 1500);
        QCOMPARE(w.nav->routeNames(), QStringList({QStringLiteral("/motec")}));
        // The same page object as before the upload, so it was not replaced by a new one under the
        // same route.
        QCOMPARE(w.page(), page.data());
    }

    void progressFollowsTheReports()
    {
        World w(service_->url());
        MotecConfirmation *confirm = w.confirmation(kOlder);
        QVERIFY(confirm);
        // Called directly with made-up numbers, so no upload runs and the values are exact: 37 of
        // 100 is 0.37, which on the bar's scale of 1000 is 370.
        confirm->onProgress(37, 100);
        QCOMPARE(confirm->progress(), 0.37);
        QVERIFY(confirm->progressBar()->isVisible());
        QVERIFY(!confirm->confirmTile()->isVisible());
        QCOMPARE(confirm->progressBar()->value(), 370);
        QCOMPARE(confirm->progressBar()->maximum(), 1000);
    }

    void failedUploadsSaySo_data()
    {
        // The two cases fail at different points: without the file nothing is sent, and without
        // the service the sending itself fails. The dialog must tell them apart.
        QTest::addColumn<bool>("fileGone");
        QTest::addColumn<QString>("message");
        QTest::newRow("file gone") << true << "The log file could not be read; nothing was sent.";
        QTest::newRow("service unreachable")
            << false << "The upload failed: the service could not be reached.";
    }
    void failedUploadsSaySo()
    {
        QFETCH(bool, fileGone);
        QFETCH(QString, message);
        World w(service_->url());
        if (fileGone) {
            // The file goes after the page has listed it, and nothing waits for the watch before
            // the tap, so the card is still there to open the dialog from.
            QVERIFY(QFile::remove(w.home.motecFolder() + QStringLiteral("/") + kOlder));
        } else {
            // Changed only after the World is complete, because signing up and loading need the
            // real service. The setup choice still works from what is already loaded.
            w.home.state().config().serviceUrl = deadServiceUrl();
        }
        MotecConfirmation *confirm = w.confirmation(kOlder);
        QVERIFY(confirm);
        gui::click(confirm->confirmTile());
        QTRY_VERIFY_WITH_TIMEOUT(confirm->failureLabel()->isVisible(), 5000);
        QCOMPARE(confirm->failureLabel()->text(), message);
        QVERIFY(confirm->confirmTile()->isVisible());
        QVERIFY(!confirm->progressBar()->isVisible());
        // A failure takes the progress back to 0, so another try starts from the beginning.
        QCOMPARE(confirm->progress(), 0.0);
        // Nothing replaces the dialog afterwards.
        QTest::qWait(1200);
        QCOMPARE(w.nav->top(), confirm);
    }

    // The service's yes to an upload turns its card to "Done" at once, though the list of
    // uploads it gives says nothing of it; a new log in the folder adds a card and leaves
    // that one as it is.
    void aNewLogKeepsTheDoneOfAnAcceptedUpload()
    {
        // Each request but the two named gets an empty list, the request for the uploads included,
        // so a "Done" on the card cannot come from there.
        TestHttpServer server([](const TestHttpServer::Request &r) {
            if (r.path == Protocol::kSaveMotec || r.path == Protocol::kCarIcons)
                return TestHttpServer::Reply::json("{}");
            return TestHttpServer::Reply::json("[]");
        });
        TempHome home;
        useService(home, server.url());
        // This server has no accounts to sign up with, so the session is set by hand. For the same
        // reason the window and routes are built here and not by a World.
        home.access().setSession(QStringLiteral("bob"), QStringLiteral("bob~17~x"));
        QDir().mkpath(home.setupsFolder());
        home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/MoTeC/") + kOlder,
                       "MoTeC data");
        QVERIFY(await(home.local().init()));
        UiState ui(home.state());
        QWidget window;
        auto *nav = new Navigator(&window);
        MyApp::addRoutes(*nav, ui);
        window.resize(1200, 800);
        nav->resize(1200, 800);
        window.show();
        auto *page = qobject_cast<MoTec *>(nav->open(QStringLiteral("/motec")));
        QVERIFY(page);
        // A guarded pointer, since an update of the list may replace the card.
        QPointer<MotecCard> sent(page->list()->cardAt(0));
        QCOMPARE(World::tile(sent)->text(), QStringLiteral("Associate & Upload"));

        const SetupPtr setup = setupOf(QStringLiteral("league race.json"), kCar, kTrack, 3);
        // The upload goes straight through the catalogue, without the confirmation dialog, so the
        // card must change because the log's state did and not because a fresh page was opened.
        await(home.catalogue().uploadMotecData(*page->logs()->at(0), *setup));
        QTRY_COMPARE(World::tile(page->list()->cardAt(0))->text(), QStringLiteral("Done"));
        QCOMPARE(page->logs()->at(0)->setupId, std::optional<QString>(setup->id));
        QCOMPARE(server.requestsTo(Protocol::kGetMotec).size(), 1); // the one of the start
        // Taken again, as the change to "Done" may have made a new card; from here on the object
        // must stay the same.
        sent = page->list()->cardAt(0);

        home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/MoTeC/") + kNewer,
                       "MoTeC data");
        // Runs the folder check directly and waits for it, so the rows can be compared at once
        // without relying on the watch's timing.
        await(home.local().updateMotec());
        QCOMPARE(page->list()->rowCount(), 2);
        QCOMPARE(page->list()->cardAt(0)->log()->name, kNewer);
        QCOMPARE(World::tile(page->list()->cardAt(0))->text(),
                 QStringLiteral("Associate & Upload"));
        QVERIFY(sent);
        // The same card object moved from row 0 to row 1. Had the list been rebuilt, the pointer
        // would be null or differ.
        QCOMPARE(page->list()->cardAt(1), sent.data());
        QCOMPARE(World::tile(sent)->text(), QStringLiteral("Done"));
    }

    void aClosedPageIgnoresTheWatch()
    {
        World w(service_->url());
        QPointer<MoTec> first(w.page());

        // A second page follows the watch too; closed, it no longer does.
        w.nav->open(QStringLiteral("/motec"));
        QPointer<MoTec> second(w.page());
        QVERIFY(second != first);
        // The card stands for the closed page's content: if the page still listened, the new log
        // would change its first row.
        QPointer<MotecCard> card(second->list()->cardAt(0));
        QVERIFY(card);
        w.nav->close();
        // Closed, not yet deleted: a change of the logs leaves it alone.
        QVERIFY(second);
        w.writeLog(kNewer);
        // Brings the change while the closed page still exists, which is the moment a callback
        // left behind would reach it.
        await(w.home.local().updateMotec());
        QVERIFY(card && !card->isHidden());
        QCOMPARE(card->log()->name, kOlder);
        QTRY_VERIFY(!second);

        // The watch goes on; the page underneath follows it.
        QCOMPARE(w.home.local().motecLogs()->size(), 2);
        QVERIFY(first);
        // The first page lay under the second all along and still got the new log, so closing one
        // page must remove only that page's own callback.
        QCOMPARE(first->list()->rowCount(), 2);
    }

    void theMotecTabOpensThePage()
    {
        World w(service_->url());
        // Marks the terms as agreed beforehand, so the tab leads straight to the page; the last
        // check confirms that no dialog stands in between.
        w.home.settings().updateSetting(QStringLiteral("motec_terms_agreed"), 1);
        w.nav->replace(QStringLiteral("/mysetups"));
        TitleGeneral *bar = w.nav->topPage()->findChild<TitleGeneral *>();
        QVERIFY(bar);
        gui::click(bar->motecTab());
        QVERIFY(gui::waitForTop(w.nav, QStringLiteral("/motec")));
        QVERIFY(w.page());
        QVERIFY(w.nav->dialogs().isEmpty());
    }

private:
    // Started by init() and ended by cleanup(); null between tests.
    std::unique_ptr<ServiceProcess> service_;
};

// The class with Q_OBJECT is declared in a .cpp, so moc's code for it has to be included below the
// class; without it the program would not link.
QTEST_MAIN(TestMotecPage)
#include "test_motec_page.moc"
