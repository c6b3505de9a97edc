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

const QString kGreen = Theme::kGreen.name();
const QString kRed = Theme::kPrimary.name();
const QString kGrey = Theme::kGrey.name();

// Alice's library: a local file never published, a published one with its file, a published
// one without a file, and a setup of bob's installed from the marketplace.
void makeLibrary(Fixture &f)
{
    signUp(f.home, QStringLiteral("bob"));
    const QString bobs = content(QStringLiteral("bmw_m4_gt3"), 71);
    f.publish(Setup(SetupFields{.name = "bobs.json",
                                .content = bobs,
                                .track = "spa",
                                .id = Setup::localId("bobs.json", bobs, "spa")}),
              QStringLiteral("everyone"));
    signUp(f.home, QStringLiteral("alice"));
    f.writeSetup("bmw_m4_gt3", "monza", "local.json");
    f.writeSetup("porsche_992_gt3_r", "spa", "pub.json");
    f.writeSetup("bmw_m4_gt3", "spa", "bobs.json", bobs);
    f.load();
    f.publish(*named(f, "pub.json"), QStringLiteral("friends"));
    const QString cloud = content(QStringLiteral("audi_r8_lms"), 50);
    f.publish(Setup(SetupFields{.name = "cloudonly.json",
                                .content = cloud,
                                .track = "monza",
                                .id = Setup::localId("cloudonly.json", cloud, "monza")}));
    f.load();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

BadgeRow *badges(Fixture &f, MySetupView *view, const QString &name)
{
    const SetupPtr s = named(f, name);
    return s ? view->badgesFor(*s) : nullptr;
}

} // namespace

class TestMySetups : public QObject {
    Q_OBJECT
private slots:
    void badgesOfEachKind()
    {
        Fixture f;
        makeLibrary(f);
        MySetupView *view = f.open();
        QCOMPARE(view->heading()->text(), QString("Meine Setups"));
        QCOMPARE(view->shownSetups().size(), 4);

        QCOMPARE(describe(badges(f, view, "local.json")),
                 QStringList({"LOCAL cloud_off " + kRed, "UNAVAILABLE share " + kGrey,
                              "INSTALLED install_desktop " + kGreen + " selected"}));
        QCOMPARE(describe(badges(f, view, "pub.json")),
                 QStringList({"SAVED cloud " + kGreen, "FRIENDS share " + kGreen + " selected",
                              "INSTALLED install_desktop " + kGreen + " selected"}));
        QCOMPARE(describe(badges(f, view, "cloudonly.json")),
                 QStringList({"SAVED cloud " + kGreen, "NOBODY share " + kRed,
                              "NOT INSTALLED install_desktop " + kGrey}));
        QCOMPARE(describe(badges(f, view, "bobs.json")),
                 QStringList(
                     {"", "Shared by\nbob", "INSTALLED install_desktop " + kGreen + " selected"}));

        // Published setups are highlighted; the others plain.
        QVERIFY(view->list()->cardFor(*named(f, "cloudonly.json"))->isHighlighted());
        QVERIFY(!view->list()->cardFor(*named(f, "local.json"))->isHighlighted());

        // "UNAVAILABLE" does nothing; the policy tile opens the share window, and closing it
        // reloads the catalogue.
        gui::click(badges(f, view, "local.json")->tile(1));
        QVERIFY(f.nav()->dialogs().isEmpty());
        gui::click(badges(f, view, "pub.json")->tile(1));
        QCOMPARE(f.nav()->routeNames().last(), QString("share"));
        gui::tapOutsideDialog(f.nav());
        QTRY_COMPARE(snackText(f.nav()), QString("refreshing"));
    }

    void publishThenTakeOffline()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        f.writeSetup("bmw_m4_gt3", "monza", "mine.json");
        f.load();
        MySetupView *view = f.open();
        SetupCard *card = view->list()->cardFor(*named(f, "mine.json"));
        BadgeRow *row = static_cast<BadgeRow *>(card->trailing());
        QCOMPARE(row->tile(0)->text(), QString("LOCAL"));

        gui::click(row->tile(0));
        QTRY_COMPARE(snackText(f.nav()), QString("refreshing"));
        // The same card changes in place, with the tile's animation: looked at right after
        // the event that changed it.
        QDeadlineTimer deadline(15000);
        while (row->tile(0)->text() != "SAVED" && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCOMPARE(row->tile(0)->text(), QString("SAVED"));
        QVERIFY(row->tile(0)->isAnimating());
        QCOMPARE(view->list()->cardFor(*named(f, "mine.json")), card);
        QVERIFY(f.home.catalogue().isOnline(*named(f, "mine.json")));
        QVERIFY(card->isHighlighted());
        QCOMPARE(describe(row, 1), "NOBODY share " + kRed);

        gui::click(row->tile(0));
        QTRY_COMPARE(row->tile(0)->text(), QString("LOCAL"));
        QVERIFY(!f.home.catalogue().isOnline(*named(f, "mine.json")));
        QCOMPARE(describe(row, 1), "UNAVAILABLE share " + kGrey);
    }

    void installAndUninstallFromTheCard()
    {
        Fixture f;
        makeLibrary(f);
        MySetupView *view = f.open();
        const QString file = f.home.setupsFolder() + "/audi_r8_lms/monza/cloudonly.json";

        gui::click(badges(f, view, "cloudonly.json")->tile(2));
        QTRY_COMPARE(describe(badges(f, view, "cloudonly.json"), 2),
                     "INSTALLED install_desktop " + kGreen + " selected");
        QVERIFY(QFile::exists(file));

        gui::click(badges(f, view, "cloudonly.json")->tile(2));
        QTRY_COMPARE(describe(badges(f, view, "cloudonly.json"), 2),
                     "NOT INSTALLED install_desktop " + kGrey);
        QVERIFY(!QFile::exists(file));

        // Another user's setup, uninstalled, leaves the list: it was only a local file.
        gui::click(badges(f, view, "bobs.json")->tile(2));
        QTRY_VERIFY(!shownNames(view).contains("bobs.json"));
        QVERIFY(!QFile::exists(f.home.setupsFolder() + "/bmw_m4_gt3/spa/bobs.json"));
    }

    void uninstallSaysSoAndUndoPutsTheFileBack()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        const QString path = f.writeSetup("bmw_m4_gt3", "monza", "mine.json");
        const QByteArray bytes = readFile(path);
        f.load();
        MySetupView *view = f.open();

        gui::click(badges(f, view, "mine.json")->tile(2));
        QTRY_COMPARE(snackText(f.nav()), QString("uninstalled"));
        QWidget *bar = f.nav()->currentSnackBar()->content();
        QCOMPARE(bar->findChild<QLabel *>("message")->text(), QString("mine uninstalled"));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(readFile(f.home.trashFolder() + "/files/mine.json"), bytes);
        QTRY_VERIFY(!shownNames(view).contains("mine.json"));

        auto *undo = bar->findChild<QPushButton *>("undo");
        QCOMPARE(undo->text(), QString("Undo"));
        gui::click(undo);
        QTRY_VERIFY(shownNames(view).contains("mine.json"));
        QCOMPARE(readFile(path), bytes);
        QVERIFY(!QFile::exists(f.home.trashFolder() + "/files/mine.json"));
        QTRY_COMPARE(describe(badges(f, view, "mine.json"), 2),
                     "INSTALLED install_desktop " + kGreen + " selected");
    }

    void installOverADifferentFileSaysWhereTheEarlierWent()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        const QString cloud = content(QStringLiteral("audi_r8_lms"), 50);
        f.publish(Setup(SetupFields{.name = "q.json",
                                    .content = cloud,
                                    .track = "monza",
                                    .id = Setup::localId("q.json", cloud, "monza")}));
        const QString mine = content(QStringLiteral("audi_r8_lms"), 99);
        const QString path = f.writeSetup("audi_r8_lms", "monza", "q.json", mine);
        f.load();
        MySetupView *view = f.open();
        SetupPtr published;
        for (const auto &s : f.home.catalogue().allSetups())
            if (s->name == "q.json" && s->content == cloud)
                published = s;
        QVERIFY(published);

        gui::click(view->badgesFor(*published)->tile(2));
        QTRY_COMPARE(snackText(f.nav()), QString("q installed, your earlier q is in the trash"));
        QCOMPARE(readFile(path), cloud.toUtf8());
        QCOMPARE(readFile(f.home.trashFolder() + "/files/q.json"), mine.toUtf8());
    }

    void failedActionsAreTold()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        const QString path = f.writeSetup("bmw_m4_gt3", "monza", "mine.json");
        f.load();
        MySetupView *view = f.open();
        BadgeRow *row = badges(f, view, "mine.json");

        // The file went behind the page's back: uninstalling deletes nothing.
        QVERIFY(QFile::remove(path));
        gui::click(row->tile(2));
        QTRY_COMPARE(snackText(f.nav()), QString("Could not uninstall mine"));

        // Without a session nothing is published.
        f.writeSetup("bmw_m4_gt3", "monza", "other.json");
        f.load();
        view->filterUpdate();
        view->redraw();
        f.home.access().logout();
        gui::click(badges(f, view, "other.json")->tile(0));
        QTRY_COMPARE_WITH_TIMEOUT(snackText(f.nav()), QString("Could not publish other"), 15000);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("car");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QStringList>("shown"); // sorted
        const QStringList all{"a.json", "b.json", "c.json", "d.json"};
        QTest::newRow("nothing") << ""
                                 << "any"
                                 << "any" << all;
        QTest::newRow("search ignores capitals") << "MONZA"
                                                 << "any"
                                                 << "any" << QStringList({"a.json", "c.json"});
        QTest::newRow("search in the car") << "gt4"
                                           << "any"
                                           << "any" << QStringList({"d.json"});
        QTest::newRow("search in the name") << "b.js"
                                            << "any"
                                            << "any" << QStringList({"b.json"});
        QTest::newRow("nothing found") << "nurburgring"
                                       << "any"
                                       << "any" << QStringList();
        QTest::newRow("car is a substring") << ""
                                            << "bmw_m4"
                                            << "any" << QStringList({"a.json", "b.json", "d.json"});
        QTest::newRow("car exact") << ""
                                   << "bmw_m4_gt3"
                                   << "any" << QStringList({"a.json", "b.json"});
        QTest::newRow("car is case sensitive") << ""
                                               << "BMW"
                                               << "any" << QStringList();
        QTest::newRow("track is the whole track") << ""
                                                  << "any"
                                                  << "Spa" << QStringList({"b.json"});
        QTest::newRow("folder of no game track") << ""
                                                 << "any"
                                                 << "spa_2" << QStringList({"d.json"});
        QTest::newRow("all three") << "json"
                                   << "bmw"
                                   << "monza" << QStringList({"a.json"});
    }
    void filters()
    {
        QFETCH(QString, search);
        QFETCH(QString, car);
        QFETCH(QString, track);
        Fixture f;
        f.writeSetup("bmw_m4_gt3", "monza", "a.json");
        f.writeSetup("bmw_m4_gt3", "spa", "b.json");
        f.writeSetup("audi_r8_lms", "monza", "c.json");
        f.writeSetup("bmw_m4_gt4", "spa_2", "d.json");
        f.load();
        MySetupView *view = f.open();
        if (car != "any") {
            const int index = view->carMenu()->findData(car);
            if (index >= 0) {
                view->carMenu()->setCurrentIndex(index);
                emit view->carMenu()->activated(index);
            } else {
                view->pickCar(car);
            }
        }
        if (track != "any")
            view->pickTrack(track);
        QTest::keyClicks(view->searchField(), search);
        QCOMPARE(view->searchText(), search);
        QStringList names = shownNames(view);
        names.sort();
        QTEST(names, "shown");
        // The list shows the same setups.
        QCOMPARE(view->list()->setups().toList(), view->shownSetups());
    }

    // Folders of one game track, as real libraries hold them, make one filter entry that
    // shows the setups of all of them; a near-name that is another track keeps its own.
    void oneEntryPerTrack_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("case") << QStringList({"Spa", "spa"}) << "Spa"
                              << "SPA";
        QTest::newRow("separators")
            << QStringList({"red_bull_ring", "Red Bull Ring"}) << "red_bull_ring"
            << "RED_BULL_RING";
        QTest::newRow("diacritics") << QStringList({"nurburgring", "Nürburgring"}) << "nurburgring"
                                    << "NURBURGRING";
        QTest::newRow("suffix") << QStringList({"Donington Park", "donington"}) << "donington"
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
            names << QStringLiteral("v%1.json").arg(i);
            f.writeSetup("bmw_m4_gt3", folders[i], names.last());
        }
        // Near-names of other tracks, and a folder that names no track of the game.
        f.writeSetup("bmw_m4_gt3", "nurburgring_24h", "endurance.json");
        f.writeSetup("bmw_m4_gt3", "spa_old", "old.json");
        f.load();
        MySetupView *view = f.open();
        QComboBox *menu = view->trackMenu();
        QStringList labels;
        for (int i = 0; i < menu->count(); ++i)
            labels << menu->itemText(i);
        QCOMPARE(labels.count(label), 1);
        QCOMPARE(labels.size(), 4); // ANY TRACK, the track, NURBURGRING_24H, SPA_OLD
        QVERIFY(labels.contains("NURBURGRING_24H"));
        QVERIFY(labels.contains("SPA_OLD"));
        const int index = menu->findData(value);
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

        const int own = menu->findData("spa_old");
        menu->setCurrentIndex(own);
        emit menu->activated(own);
        QCOMPARE(shownNames(view), QStringList({"old.json"}));
    }

    void filterMenusAndPreferredCar_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("filter automatically") << true;
        QTest::newRow("off") << false;
    }
    void filterMenusAndPreferredCar()
    {
        QFETCH(bool, automatic);
        Fixture f;
        signUp(f.home, QStringLiteral("alice")); // the car entries come with the car icons
        f.writeSetup("bmw_m4_gt3", "monza", "a.json");
        f.writeSetup("audi_r8_lms", "spa", "b.json");
        f.load();
        f.home.state().settings().updateSetting("preferred_car", "audi_r8_lms");
        f.home.state().settings().updateSetting("filter_automatically", automatic ? 1 : 0);
        MySetupView *view = f.open();
        QCOMPARE(view->carMenu()->itemText(0), QString("ANY CAR"));
        QCOMPARE(view->trackMenu()->itemText(0), QString("ANY TRACK"));
        QVERIFY(view->carMenu()->findData("bmw_m4_gt3") > 0);
        QVERIFY(view->trackMenu()->findData("Spa") > 0);
        QCOMPARE(view->carFilter(), automatic ? QString("audi_r8_lms") : QString("any"));
        QCOMPARE(view->carMenu()->currentText(),
                 automatic ? QString("AUDI_R8_LMS") : QString("ANY CAR"));
        QCOMPARE(shownNames(view).size(), automatic ? 1 : 2);

        // Picking "ANY CAR" lists everything again.
        view->carMenu()->setCurrentIndex(0);
        emit view->carMenu()->activated(0);
        QCOMPARE(view->carFilter(), QString("any"));
        QCOMPARE(shownNames(view).size(), 2);
    }

    void settingsClosedFiltersAgain()
    {
        Fixture f;
        f.writeSetup("bmw_m4_gt3", "monza", "a.json");
        f.load();
        MySetupView *view = f.open();
        QCOMPARE(shownNames(view), QStringList({"a.json"}));
        // The page follows a load at once; closing the settings filters again.
        f.writeSetup("bmw_m4_gt3", "monza", "b.json");
        f.load();
        QCOMPARE(shownNames(view).size(), 2);
        view->titleBar()->toggleAccountMenu();
        view->titleBar()->accountMenu()->settingsEntry()->click();
        QVERIFY(!f.nav()->dialogs().isEmpty());
        gui::tapOutsideDialog(f.nav());
        QCOMPARE(shownNames(view).size(), 2);
    }

    void sortOrders()
    {
        Fixture f;
        makeLibrary(f);
        MySetupView *view = f.open();
        QCOMPARE(view->sortBy(), QString("name"));
        QCOMPARE(view->sortButton()->text(), QString("Name"));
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
        QCOMPARE(view->sortButton()->text(), QString("Installed"));
        QCOMPARE(shownNames(view).first(), QString("cloudonly.json"));
        QCOMPARE(shownNames(view).size(), 4);

        entries[0]->trigger();
        QCOMPARE(view->sortBy(), QString("shared"));
        QStringList shared = shownNames(view);
        QCOMPARE(shared.last(), QString("pub.json"));
        QCOMPARE(QSet<QString>(shared.begin(), shared.end()),
                 QSet<QString>({"local.json", "pub.json", "cloudonly.json", "bobs.json"}));
    }

    void listMakesCardsOnlyForTheRowsOnScreen()
    {
        Fixture f;
        for (int i = 0; i < 1500; ++i)
            f.writeSetup(i % 2 ? "bmw_m4_gt3" : "audi_r8_lms", i % 3 ? "monza" : "spa",
                         QStringLiteral("s%1.json").arg(i, 4, 10, QChar('0')));
        f.load();
        MySetupView *view = f.open();
        SetupListView *list = view->list();
        QCOMPARE(list->setups().size(), 1500);
        const int onScreen = list->viewport()->height() / SetupListView::kRowHeight + 2;
        QVERIFY2(list->cardCount() <= onScreen, qPrintable(QString::number(list->cardCount())));

        // Typing and scrolling reuse the same cards.
        const int made = list->cardCount();
        QTest::keyClicks(view->searchField(), "s1");
        QCOMPARE(view->shownSetups().size(), 500);
        view->searchField()->clear();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QCOMPARE(list->cardCount(), made);
        QList<SetupCard *> cards = list->visibleCards();
        QCOMPARE(cards.last()->setup(), view->shownSetups().last());
        QCOMPARE(cards.last()->nameLabel()->text(), view->shownSetups().last()->getHumanName());
        QCOMPARE(cards.last()->geometry().bottom(), list->viewport()->height() - 1);
        for (SetupCard *card : cards)
            QCOMPARE(static_cast<BadgeRow *>(card->trailing())->tile(0)->text(), QString("LOCAL"));
    }
};

QTEST_MAIN(TestMySetups)
#include "test_my_setups.moc"
