// My Setups: the badges of each kind of setup and their actions against the reference
// service, the search, filters and sort orders, and the list that makes cards only for the
// rows on screen.
#include "my_setups_fixture.h"

#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/settings_handler.h"
#include "widgets/account/account_menu.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/title_general.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace mysetups;

namespace {

// The theme's colours as name strings, to be joined onto the text that describe() gives for a
// tile. The red is the theme's primary colour, so a change of that colour moves these expectations
// along with it.
const QString kGreen = Theme::kGreen.name();
const QString kRed = Theme::kPrimary.name();
const QString kGrey = Theme::kGrey.name();

// Alice's library: a local file never published, a published one with its file, a published
// one without a file, and a setup of bob's installed from the marketplace.
void makeLibrary(Fixture &f)
{
    // Bob publishes first and alice signs up second, so everything published further down is hers
    // and the catalogue is seen through her eyes.
    signUp(f.home, QStringLiteral("bob"));
    const QString bobs = content(QStringLiteral("bmw_m4_gt3"), 71);
    f.publish(Setup(SetupFields{
                  .name = QStringLiteral("bobs.json"),
                  .content = bobs,
                  .track = QStringLiteral("spa"),
                  .id = Setup::localId(QStringLiteral("bobs.json"), bobs, QStringLiteral("spa"))}),
              QStringLiteral("everyone"));
    // From here on the session is alice's. Signing her up before bob's publish would make his
    // setup one of her own.
    signUp(f.home, QStringLiteral("alice"));
    f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                 QStringLiteral("local.json"));
    f.writeSetup(QStringLiteral("porsche_992_gt3_r"), QStringLiteral("spa"),
                 QStringLiteral("pub.json"));
    // The file holds the same content as bob's published setup, under the same name and track, so
    // the two count as one installed setup of his and not as a local one of hers.
    f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"), QStringLiteral("bobs.json"),
                 bobs);
    // named() finds pub.json only once the written files are loaded, so this load has to come
    // before the publish that looks it up.
    f.load();
    f.publish(*named(f, QStringLiteral("pub.json")), QStringLiteral("friends"));
    const QString cloud = content(QStringLiteral("audi_r8_lms"), 50);
    // Published straight from its fields without writeSetup(), which leaves it with no file on
    // disk.
    f.publish(Setup(SetupFields{
        .name = QStringLiteral("cloudonly.json"),
        .content = cloud,
        .track = QStringLiteral("monza"),
        .id = Setup::localId(QStringLiteral("cloudonly.json"), cloud, QStringLiteral("monza"))}));
    // The second load brings in what was published since the first one.
    f.load();
}

// A file that can't be opened reads as "<missing>" rather than as empty bytes, so a comparison can
// tell an absent file from an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Looks the setup up by name on each call, so the row belongs to the setup as it is after the
// latest load. The result is null when no setup has that name, and the callers use it unchecked,
// so the name must be in the catalogue.
BadgeRow *badges(Fixture &f, MySetupView *view, const QString &name)
{
    const SetupPtr s = named(f, name);
    return s ? view->badgesFor(*s) : nullptr;
}

} // namespace

// Each test builds its own Fixture, so no library, session or setting carries over from one to the
// next. A slot ending in _data fills the rows for the test of the same name, which Qt Test then
// runs once per row.
class TestMySetups : public QObject {
    Q_OBJECT
private slots:
    // Tile 0 tells where the setup is kept, tile 1 who it is shared with and tile 2 whether its
    // file is installed. The other tests click and read tiles by these same indexes.
    void badgesOfEachKind()
    {
        Fixture f;
        makeLibrary(f);
        MySetupView *view = f.open();
        QCOMPARE(view->heading()->text(), QStringLiteral("Meine Setups"));
        // Four, although pub.json and bobs.json exist both as a file and as a published setup:
        // each such pair makes one entry.
        QCOMPARE(view->shownSetups().size(), 4);

        // describe() gives one string per tile: its text, its icon name and its colour, then
        // "selected" where that applies. An installed setup's last tile reads "INSTALLED
        // install_desktop", the green, "selected".
        QCOMPARE(describe(badges(f, view, QStringLiteral("local.json"))),
                 QStringList({QStringLiteral("LOCAL cloud_off ") + kRed,
                              QStringLiteral("UNAVAILABLE share ") + kGrey,
                              QStringLiteral("INSTALLED install_desktop ") + kGreen +
                                  QStringLiteral(" selected")}));
        QCOMPARE(
            describe(badges(f, view, QStringLiteral("pub.json"))),
            QStringList({QStringLiteral("SAVED cloud ") + kGreen,
                         QStringLiteral("FRIENDS share ") + kGreen + QStringLiteral(" selected"),
                         QStringLiteral("INSTALLED install_desktop ") + kGreen +
                             QStringLiteral(" selected")}));
        QCOMPARE(describe(badges(f, view, QStringLiteral("cloudonly.json"))),
                 QStringList({QStringLiteral("SAVED cloud ") + kGreen,
                              QStringLiteral("NOBODY share ") + kRed,
                              QStringLiteral("NOT INSTALLED install_desktop ") + kGrey}));
        // For another user's setup the first place is empty and the second names the owner, so
        // neither publishing nor a sharing policy is offered on it.
        QCOMPARE(describe(badges(f, view, QStringLiteral("bobs.json"))),
                 QStringList({QStringLiteral(""), QStringLiteral("Shared by\nbob"),
                              QStringLiteral("INSTALLED install_desktop ") + kGreen +
                                  QStringLiteral(" selected")}));

        // Published setups are highlighted; the others plain.
        QVERIFY(
            view->list()->cardFor(*named(f, QStringLiteral("cloudonly.json")))->isHighlighted());
        QVERIFY(!view->list()->cardFor(*named(f, QStringLiteral("local.json")))->isHighlighted());

        // "UNAVAILABLE" does nothing; the policy tile opens the share window, and closing it
        // reloads the catalogue.
        gui::click(badges(f, view, QStringLiteral("local.json"))->tile(1));
        QVERIFY(f.nav()->dialogs().isEmpty());
        gui::click(badges(f, view, QStringLiteral("pub.json"))->tile(1));
        QCOMPARE(f.nav()->routeNames().last(), QStringLiteral("share"));
        gui::tapOutsideDialog(f.nav());
        // The reload starts from the event loop, so the message is waited for and not read at
        // once.
        QTRY_COMPARE(snackText(f.nav()), QStringLiteral("refreshing"));
    }

    // Follows one card through both directions of its first tile: a click on LOCAL publishes, a
    // click on SAVED takes the setup offline again. The sharing tile has to change along with it
    // each time.
    void publishThenTakeOffline()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                     QStringLiteral("mine.json"));
        f.load();
        MySetupView *view = f.open();
        SetupCard *card = view->list()->cardFor(*named(f, QStringLiteral("mine.json")));
        // The card and its row are held across the reload on purpose, to show that the same
        // widgets change. The cast relies on the list putting a BadgeRow at the end of its cards.
        BadgeRow *row = static_cast<BadgeRow *>(card->trailing());
        QCOMPARE(row->tile(0)->text(), QStringLiteral("LOCAL"));

        gui::click(row->tile(0));
        QTRY_COMPARE(snackText(f.nav()), QStringLiteral("refreshing"));
        // The same card changes in place, with the tile's animation: looked at right after
        // the event that changed it.
        QDeadlineTimer deadline(15000);
        // QTRY_COMPARE sleeps between its looks and could miss the short animation. This loop
        // handles events for about 5 ms at a time and stops soon after the text changes. If that
        // never happens, the deadline ends it after 15 seconds and the comparison below fails
        // instead of hanging.
        while (row->tile(0)->text() != QStringLiteral("SAVED") && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCOMPARE(row->tile(0)->text(), QStringLiteral("SAVED"));
        QVERIFY(row->tile(0)->isAnimating());
        // The list still returns the very same card, which is also what keeps the row pointer
        // usable for the rest of the test.
        QCOMPARE(view->list()->cardFor(*named(f, QStringLiteral("mine.json"))), card);
        QVERIFY(f.home.catalogue().isOnline(*named(f, QStringLiteral("mine.json"))));
        QVERIFY(card->isHighlighted());
        // Publishing from the card shares with nobody yet: the tile goes from UNAVAILABLE to
        // NOBODY, and a policy has to be chosen separately.
        QCOMPARE(describe(row, 1), QStringLiteral("NOBODY share ") + kRed);

        gui::click(row->tile(0));
        QTRY_COMPARE(row->tile(0)->text(), QStringLiteral("LOCAL"));
        QVERIFY(!f.home.catalogue().isOnline(*named(f, QStringLiteral("mine.json"))));
        QCOMPARE(describe(row, 1), QStringLiteral("UNAVAILABLE share ") + kGrey);
    }

    // Goes by the badge and the disk together: the badge is waited for first, then the file is
    // checked, so a tile that changes without its file doing so fails the test.
    void installAndUninstallFromTheCard()
    {
        Fixture f;
        makeLibrary(f);
        MySetupView *view = f.open();
        // The path is made of car, track and file name. The car was never given as a field of the
        // setup; it went in through content().
        const QString file =
            f.home.setupsFolder() + QStringLiteral("/audi_r8_lms/monza/cloudonly.json");

        gui::click(badges(f, view, QStringLiteral("cloudonly.json"))->tile(2));
        // The macro evaluates its expression anew at every look, so the badge row is fetched
        // afresh and may belong to another card after a reload.
        QTRY_COMPARE(describe(badges(f, view, QStringLiteral("cloudonly.json")), 2),
                     QStringLiteral("INSTALLED install_desktop ") + kGreen +
                         QStringLiteral(" selected"));
        QVERIFY(QFile::exists(file));

        gui::click(badges(f, view, QStringLiteral("cloudonly.json"))->tile(2));
        // Unlike bobs.json below, this setup stays in the list without its file, because alice's
        // published copy remains.
        QTRY_COMPARE(describe(badges(f, view, QStringLiteral("cloudonly.json")), 2),
                     QStringLiteral("NOT INSTALLED install_desktop ") + kGrey);
        QVERIFY(!QFile::exists(file));

        // Another user's setup, uninstalled, leaves the list: it was only a local file.
        gui::click(badges(f, view, QStringLiteral("bobs.json"))->tile(2));
        QTRY_VERIFY(!shownNames(view).contains(QStringLiteral("bobs.json")));
        QVERIFY(
            !QFile::exists(f.home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/spa/bobs.json")));
    }

    // An uninstalled file is moved to the trash, and Undo moves it back. The bytes are compared at
    // each station: before, in the trash and after the undo.
    void uninstallSaysSoAndUndoPutsTheFileBack()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        const QString path = f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                                          QStringLiteral("mine.json"));
        // Read before the uninstall, as the path is empty afterwards and there would be nothing
        // left to compare the trash with.
        const QByteArray bytes = readFile(path);
        f.load();
        MySetupView *view = f.open();

        gui::click(badges(f, view, QStringLiteral("mine.json"))->tile(2));
        QTRY_COMPARE(snackText(f.nav()), QStringLiteral("uninstalled"));
        // The bar's content is kept because the undo button is searched in it further down, after
        // the list has been waited for.
        QWidget *bar = f.nav()->currentSnackBar()->content();
        // Messages use the name without its extension: mine.json is told as "mine".
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("message"))->text(),
                 QStringLiteral("mine uninstalled"));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(readFile(f.home.trashFolder() + QStringLiteral("/files/mine.json")), bytes);
        // The setup was never published, so with its file gone nothing is left to list.
        QTRY_VERIFY(!shownNames(view).contains(QStringLiteral("mine.json")));

        auto *undo = bar->findChild<QPushButton *>(QStringLiteral("undo"));
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        gui::click(undo);
        QTRY_VERIFY(shownNames(view).contains(QStringLiteral("mine.json")));
        QCOMPARE(readFile(path), bytes);
        // The undo leaves no copy behind in the trash.
        QVERIFY(!QFile::exists(f.home.trashFolder() + QStringLiteral("/files/mine.json")));
        QTRY_COMPARE(describe(badges(f, view, QStringLiteral("mine.json")), 2),
                     QStringLiteral("INSTALLED install_desktop ") + kGreen +
                         QStringLiteral(" selected"));
    }

    // Alice's published q.json and her local q.json share car, track and name but not content.
    // Installing the published one has to replace the file at that path without losing the earlier
    // one.
    void installOverADifferentFileSaysWhereTheEarlierWent()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        const QString cloud = content(QStringLiteral("audi_r8_lms"), 50);
        f.publish(Setup(SetupFields{
            .name = QStringLiteral("q.json"),
            .content = cloud,
            .track = QStringLiteral("monza"),
            .id = Setup::localId(QStringLiteral("q.json"), cloud, QStringLiteral("monza"))}));
        // A different number, 99 against 50, gives different content for the same car. The test
        // needs that difference both to tell the two setups apart and to see which one ends up on
        // disk.
        const QString mine = content(QStringLiteral("audi_r8_lms"), 99);
        const QString path = f.writeSetup(QStringLiteral("audi_r8_lms"), QStringLiteral("monza"),
                                          QStringLiteral("q.json"), mine);
        f.load();
        MySetupView *view = f.open();
        // Both setups are called q.json, so a search by name can't choose between them. The
        // content decides.
        SetupPtr published;
        for (const auto &s : f.home.catalogue().allSetups())
            if (s->name == QStringLiteral("q.json") && s->content == cloud)
                published = s;
        // Stops the test here when the published setup isn't in the catalogue, before the pointer
        // is dereferenced.
        QVERIFY(published);

        gui::click(view->badgesFor(*published)->tile(2));
        QTRY_COMPARE(snackText(f.nav()),
                     QStringLiteral("q installed, your earlier q is in the trash"));
        QCOMPARE(readFile(path), cloud.toUtf8());
        // The replaced file is in the trash with its own content, under the name it had.
        QCOMPARE(readFile(f.home.trashFolder() + QStringLiteral("/files/q.json")), mine.toUtf8());
    }

    // Two actions that can't succeed, an uninstall without a file and a publish without a session.
    // Each must end in a message that names the setup.
    void failedActionsAreTold()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        const QString path = f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                                          QStringLiteral("mine.json"));
        f.load();
        MySetupView *view = f.open();
        BadgeRow *row = badges(f, view, QStringLiteral("mine.json"));

        // The file went behind the page's back: uninstalling deletes nothing.
        QVERIFY(QFile::remove(path));
        // No load has run since the file was removed, so the card still offers to uninstall it.
        gui::click(row->tile(2));
        QTRY_COMPARE(snackText(f.nav()), QStringLiteral("Could not uninstall mine"));

        // Without a session nothing is published.
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                     QStringLiteral("other.json"));
        f.load();
        // Filters and draws again so that other.json has its card before badges() is asked for it.
        view->filterUpdate();
        view->redraw();
        // Logs out only after the card is drawn, so the click below meets a page that still offers
        // publishing.
        f.home.access().logout();
        gui::click(badges(f, view, QStringLiteral("other.json"))->tile(0));
        // The earlier message was about another setup and another action, so it can't satisfy this
        // wait. The limit is 15 seconds in place of the macro's usual 5.
        QTRY_COMPARE_WITH_TIMEOUT(snackText(f.nav()), QStringLiteral("Could not publish other"),
                                  15000);
    }

    // In these rows "any" stands for no filter on the car or track, and an empty search types
    // nothing. The four files are a: bmw_m4_gt3 on monza, b: bmw_m4_gt3 on spa, c: audi_r8_lms on
    // monza, d: bmw_m4_gt4 on spa_2.
    void filters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("car");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QStringList>("shown"); // sorted
        const QStringList all{QStringLiteral("a.json"), QStringLiteral("b.json"),
                              QStringLiteral("c.json"), QStringLiteral("d.json")};
        QTest::newRow("nothing") << ""
                                 << "any"
                                 << "any" << all;
        // The word is in no file name or car, so a and c are found by their track.
        QTest::newRow("search ignores capitals")
            << "MONZA"
            << "any"
            << "any" << QStringList({QStringLiteral("a.json"), QStringLiteral("c.json")});
        QTest::newRow("search in the car") << "gt4"
                                           << "any"
                                           << "any" << QStringList({QStringLiteral("d.json")});
        // The search covers the file name with its extension, since "b.js" runs across the dot.
        QTest::newRow("search in the name") << "b.js"
                                            << "any"
                                            << "any" << QStringList({QStringLiteral("b.json")});
        QTest::newRow("nothing found") << "nurburgring"
                                       << "any"
                                       << "any" << QStringList();
        // "bmw_m4" is the start of both bmw_m4_gt3 and bmw_m4_gt4, so a, b and d stay.
        QTest::newRow("car is a substring")
            << ""
            << "bmw_m4"
            << "any"
            << QStringList(
                   {QStringLiteral("a.json"), QStringLiteral("b.json"), QStringLiteral("d.json")});
        QTest::newRow("car exact")
            << ""
            << "bmw_m4_gt3"
            << "any" << QStringList({QStringLiteral("a.json"), QStringLiteral("b.json")});
        // The search ignores capitals but the car filter doesn't: "BMW" matches none of the
        // lower-case cars.
        QTest::newRow("car is case sensitive") << ""
                                               << "BMW"
                                               << "any" << QStringList();
        // "Spa" finds the folder spa, so case doesn't matter here, but not spa_2: a track filter
        // takes no partial matches, unlike the car filter.
        QTest::newRow("track is the whole track")
            << ""
            << "any"
            << "Spa" << QStringList({QStringLiteral("b.json")});
        QTest::newRow("folder of no game track")
            << ""
            << "any"
            << "spa_2" << QStringList({QStringLiteral("d.json")});
        // The three conditions all have to hold. "json" keeps all four, "bmw" leaves a, b and d,
        // and "monza" leaves a.
        QTest::newRow("all three") << "json"
                                   << "bmw"
                                   << "monza" << QStringList({QStringLiteral("a.json")});
    }
    void filters()
    {
        QFETCH(QString, search);
        QFETCH(QString, car);
        QFETCH(QString, track);
        Fixture f;
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                     QStringLiteral("a.json"));
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa"), QStringLiteral("b.json"));
        f.writeSetup(QStringLiteral("audi_r8_lms"), QStringLiteral("monza"),
                     QStringLiteral("c.json"));
        f.writeSetup(QStringLiteral("bmw_m4_gt4"), QStringLiteral("spa_2"),
                     QStringLiteral("d.json"));
        f.load();
        MySetupView *view = f.open();
        if (car != QStringLiteral("any")) {
            const int index = view->carMenu()->findData(car);
            if (index >= 0) {
                view->carMenu()->setCurrentIndex(index);
                // setCurrentIndex() from code doesn't emit activated(), which Qt reserves for a
                // user's choice, so the signal is sent by hand to stand in for the click.
                emit view->carMenu()->activated(index);
            } else {
                // A value with no entry of its own, such as the partial name "bmw_m4", can't be
                // chosen in the menu and goes straight to the filter.
                view->pickCar(car);
            }
        }
        if (track != QStringLiteral("any"))
            view->pickTrack(track);
        QTest::keyClicks(view->searchField(), search);
        QCOMPARE(view->searchText(), search);
        QStringList names = shownNames(view);
        // Only which setups are shown matters here; their order is the subject of sortOrders().
        names.sort();
        QTEST(names, "shown");
        // The list shows the same setups.
        QCOMPARE(view->list()->setups().toList(), view->shownSetups());
    }

    // Folders of one game track, as real libraries hold them, make one filter entry that
    // shows the setups of all of them; a near-name that is another track keeps its own.
    void oneEntryPerTrack_data()
    {
        // The value is one spelling that stands for the whole group of folders, and the label is
        // that value in capitals. "Donington Park" and "donington" share the value "donington" and
        // the label "DONINGTON".
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("case") << QStringList({QStringLiteral("Spa"), QStringLiteral("spa")})
                              << "Spa"
                              << "SPA";
        QTest::newRow("separators")
            << QStringList({QStringLiteral("red_bull_ring"), QStringLiteral("Red Bull Ring")})
            << "red_bull_ring"
            << "RED_BULL_RING";
        QTest::newRow("diacritics")
            << QStringList({QStringLiteral("nurburgring"), QStringLiteral("Nürburgring")})
            << "nurburgring"
            << "NURBURGRING";
        QTest::newRow("suffix") << QStringList({QStringLiteral("Donington Park"),
                                                QStringLiteral("donington")})
                                << "donington"
                                << "DONINGTON";
    }
    void oneEntryPerTrack()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, value);
        QFETCH(QString, label);
        Fixture f;
        QStringList names;
        for (qsizetype i = 0; i < folders.size(); ++i) {
            // Two folders give v0.json and v1.json, already in sorted order, so the list can be
            // compared with the sorted names below.
            names << QStringLiteral("v%1.json").arg(i);
            f.writeSetup(QStringLiteral("bmw_m4_gt3"), folders[i], names.last());
        }
        // Near-names of other tracks, and a folder that names no track of the game.
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("nurburgring_24h"),
                     QStringLiteral("endurance.json"));
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa_old"),
                     QStringLiteral("old.json"));
        f.load();
        MySetupView *view = f.open();
        QComboBox *menu = view->trackMenu();
        QStringList labels;
        for (int i = 0; i < menu->count(); ++i)
            labels << menu->itemText(i);
        // Exactly one entry carries the label, however many folders belong to the track.
        QCOMPARE(labels.count(label), 1);
        QCOMPARE(labels.size(), 4); // ANY TRACK, the track, NURBURGRING_24H, SPA_OLD
        QVERIFY(labels.contains(QStringLiteral("NURBURGRING_24H")));
        QVERIFY(labels.contains(QStringLiteral("SPA_OLD")));
        const int index = menu->findData(value);
        // A value that isn't in the menu gives index -1, whose text is empty, so a missing entry
        // fails here.
        QCOMPARE(menu->itemText(index), label);
        // The entry's image is the game track's own.
        QCOMPARE(menu->itemData(index, Qt::UserRole + 1).toString(),
                 QStringLiteral("tracks/%1.png").arg(value));

        menu->setCurrentIndex(index);
        emit menu->activated(index);
        QStringList shown = shownNames(view);
        shown.sort();
        QCOMPARE(shown, names);
        // Each setup keeps the folder it lies in.
        for (qsizetype i = 0; i < folders.size(); ++i)
            QCOMPARE(named(f, names[i])->track, folders[i]);

        // spa_old merges with no other folder: it has its own value, and choosing it shows its one
        // setup.
        const int own = menu->findData(QStringLiteral("spa_old"));
        menu->setCurrentIndex(own);
        emit menu->activated(own);
        QCOMPARE(shownNames(view), QStringList({QStringLiteral("old.json")}));
    }

    void filterMenusAndPreferredCar_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("filter automatically") << true;
        QTest::newRow("off") << false;
    }
    // With automatic filtering on, the page opens with the preferred car already chosen. With it
    // off, the preferred car is set all the same but must have no effect.
    void filterMenusAndPreferredCar()
    {
        QFETCH(bool, automatic);
        Fixture f;
        signUp(f.home, QStringLiteral("alice")); // the car entries come with the car icons
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                     QStringLiteral("a.json"));
        f.writeSetup(QStringLiteral("audi_r8_lms"), QStringLiteral("spa"),
                     QStringLiteral("b.json"));
        f.load();
        // Both settings are written before the page opens, because the opening filter is what is
        // being tested.
        f.home.state().settings().updateSetting(QStringLiteral("preferred_car"),
                                                QStringLiteral("audi_r8_lms"));
        f.home.state().settings().updateSetting(QStringLiteral("filter_automatically"),
                                                automatic ? 1 : 0);
        MySetupView *view = f.open();
        QCOMPARE(view->carMenu()->itemText(0), QStringLiteral("ANY CAR"));
        QCOMPARE(view->trackMenu()->itemText(0), QStringLiteral("ANY TRACK"));
        // Greater than 0 rules out two things at once: -1 for a missing entry and 0 for the "any"
        // entry.
        QVERIFY(view->carMenu()->findData(QStringLiteral("bmw_m4_gt3")) > 0);
        // The folder is spa, but the entry's value is the track's spelling, "Spa".
        QVERIFY(view->trackMenu()->findData(QStringLiteral("Spa")) > 0);
        QCOMPARE(view->carFilter(),
                 automatic ? QStringLiteral("audi_r8_lms") : QStringLiteral("any"));
        QCOMPARE(view->carMenu()->currentText(),
                 automatic ? QStringLiteral("AUDI_R8_LMS") : QStringLiteral("ANY CAR"));
        // Only b.json is for the preferred audi_r8_lms, so one setup is shown with the filter and
        // two without.
        QCOMPARE(shownNames(view).size(), automatic ? 1 : 2);

        // Picking "ANY CAR" lists everything again.
        view->carMenu()->setCurrentIndex(0);
        emit view->carMenu()->activated(0);
        QCOMPARE(view->carFilter(), QStringLiteral("any"));
        QCOMPARE(shownNames(view).size(), 2);
    }

    void settingsClosedFiltersAgain()
    {
        Fixture f;
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                     QStringLiteral("a.json"));
        f.load();
        MySetupView *view = f.open();
        QCOMPARE(shownNames(view), QStringList({QStringLiteral("a.json")}));
        // The page follows a load at once; closing the settings filters again.
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                     QStringLiteral("b.json"));
        f.load();
        QCOMPARE(shownNames(view).size(), 2);
        view->titleBar()->toggleAccountMenu();
        view->titleBar()->accountMenu()->settingsEntry()->click();
        // Makes sure the settings really opened; without a dialog, the tap outside would prove
        // nothing.
        QVERIFY(!f.nav()->dialogs().isEmpty());
        gui::tapOutsideDialog(f.nav());
        // Two setups were shown before the settings opened, so filtering again on closing must
        // lose neither.
        QCOMPARE(shownNames(view).size(), 2);
    }

    void sortOrders()
    {
        Fixture f;
        makeLibrary(f);
        MySetupView *view = f.open();
        QCOMPARE(view->sortBy(), QStringLiteral("name"));
        QCOMPARE(view->sortButton()->text(), QStringLiteral("Name"));
        // Reads the shown order anew on each call, so it can be compared with a sorted copy of
        // itself.
        const auto ids = [&] {
            QStringList out;
            for (const auto &s : view->shownSetups())
                out << s->id;
            return out;
        };
        QStringList sorted = ids();
        sorted.sort(Qt::CaseSensitive);
        QCOMPARE(ids(), sorted); // by id, not by name

        // The menu's entries are icons alone; picking one names it in the field.
        QList<QAction *> entries = view->sortButton()->menu()->actions();
        QCOMPARE(entries.size(), 3);
        for (QAction *a : entries)
            QVERIFY(a->text().isEmpty() && !a->icon().isNull());
        entries[1]->trigger();
        QCOMPARE(view->sortButton()->text(), QStringLiteral("Installed"));
        // Sorting by installed puts setups without a file first, and cloudonly.json is the only
        // one of the four without.
        QCOMPARE(shownNames(view).first(), QStringLiteral("cloudonly.json"));
        QCOMPARE(shownNames(view).size(), 4);

        entries[0]->trigger();
        QCOMPARE(view->sortBy(), QStringLiteral("shared"));
        QStringList shared = shownNames(view);
        // The setup alice shares with friends comes last. The order of the other three is left
        // open, so the whole list is compared as a set.
        QCOMPARE(shared.last(), QStringLiteral("pub.json"));
        QCOMPARE(QSet<QString>(shared.begin(), shared.end()),
                 QSet<QString>({QStringLiteral("local.json"), QStringLiteral("pub.json"),
                                QStringLiteral("cloudonly.json"), QStringLiteral("bobs.json")}));
    }

    // The number of card widgets depends on the height of the viewport and not on the 1500 setups.
    // The cards are bound to other setups as the list is searched and scrolled, so their content
    // is checked after the move too.
    void listMakesCardsOnlyForTheRowsOnScreen()
    {
        Fixture f;
        // Numbers are padded to four digits, s0000 to s1499. The search for "s1" below therefore
        // finds s1000 to s1499, which is 500 setups.
        for (int i = 0; i < 1500; ++i)
            f.writeSetup(i % 2 ? QStringLiteral("bmw_m4_gt3") : QStringLiteral("audi_r8_lms"),
                         i % 3 ? QStringLiteral("monza") : QStringLiteral("spa"),
                         QStringLiteral("s%1.json").arg(i, 4, 10, QLatin1Char('0')));
        f.load();
        MySetupView *view = f.open();
        SetupListView *list = view->list();
        QCOMPARE(list->setups().size(), 1500);
        // The whole rows that fit, plus two for rows cut off at the edges. A viewport 10.5 rows
        // high gives 10 + 2 = 12, the most rows it can touch at any scroll position.
        const int onScreen = list->viewport()->height() / SetupListView::kRowHeight + 2;
        QVERIFY2(list->cardCount() <= onScreen, qPrintable(QString::number(list->cardCount())));

        // Typing and scrolling reuse the same cards.
        const int made = list->cardCount();
        QTest::keyClicks(view->searchField(), QStringLiteral("s1"));
        QCOMPARE(view->shownSetups().size(), 500);
        // Clearing the search brings back all 1500 rows, so the scroll below goes to the end of
        // the full list.
        view->searchField()->clear();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QCOMPARE(list->cardCount(), made);
        QList<SetupCard *> cards = list->visibleCards();
        QCOMPARE(cards.last()->setup(), view->shownSetups().last());
        // The label is checked as well as the setup: a reused card has to show the new setup's
        // name, not the one it had before.
        QCOMPARE(cards.last()->nameLabel()->text(), view->shownSetups().last()->getHumanName());
        // QRect::bottom() is top + height - 1, hence the -1. Scrolled to the end, the last row
        // finishes exactly at the lower edge of the viewport.
        QCOMPARE(cards.last()->geometry().bottom(), list->viewport()->height() - 1);
        // None of these setups is published, so every card on screen must read LOCAL after the
        // scrolling.
        for (SetupCard *card : cards)
            QCOMPARE(static_cast<BadgeRow *>(card->trailing())->tile(0)->text(),
                     QStringLiteral("LOCAL"));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestMySetups)
#include "test_my_setups.moc"
