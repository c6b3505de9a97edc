// The settings view as page and in the dialog: the progress indicator before the store has
// loaded, the four settings with their controls, every change stored at once, the typed
// path dropped by a redraw, and the folder picker with its start folder and its filter.
#include "app/my_app.h"
#include "gui_helpers.h"
#include "log_capture.h"
#include "logic/setups_folder_count.h"
#include "temp_home.h"
#include "widgets/controls/path_field.h"
#include "widgets/controls/progress_ring.h"
#include "widgets/controls/toggle_switch.h"
#include "widgets/frame/title_general.h"
#include "widgets/settings/folder_picker.h"
#include "widgets/settings/settings_dialog.h"
#include "widgets/settings/settings_view.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

namespace {

// The tests compare this list as a whole with listedKeys(), so the order counts as much as the
// names: a key that is added, dropped or moved in the view has to change here too.
const QStringList kShown = {
    QStringLiteral("setup_path"),           QStringLiteral("preferred_car"),
    QStringLiteral("filter_automatically"), QStringLiteral("installed_marketplace"),
    QStringLiteral("motec_min_laps"),       QStringLiteral("language")};

// Looks the key up through a QSettings object of its own on the settings file, so a test sees what
// was stored and not what a control displays. A key that was not written gives an invalid
// QVariant, which reads as 0 or as an empty string.
QVariant stored(TempHome &home, const QString &key)
{
    return QSettings(home.settingsFile(), QSettings::IniFormat).value(key);
}

// Runs the event loop until the list has replaced the progress indicator, since the controls are
// looked up in that list. The result is null when the top page is another view or when the list
// has not come within five seconds.
SettingsView *openPage(MyApp &app)
{
    auto *view = qobject_cast<SettingsView *>(app.navigator()->topPage());
    if (!view || !QTest::qWaitFor([&] { return view->isListShown(); }, 5000))
        return nullptr;
    return view;
}

// Restores an environment variable when it goes.
class EnvGuard {
public:
    // Whether the variable was set is kept apart from its value, because qgetenv() gives an empty
    // array both for an unset variable and for an empty one. Create the guard before the first
    // change to the variable, or it will save the changed value.
    explicit EnvGuard(const char *name) : name_(name), set_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
    }
    // Runs on every way out of the test function, also when a failed QVERIFY or QCOMPARE returns
    // early, so the next test or data row finds the environment as it was.
    ~EnvGuard()
    {
        if (set_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the string literals used here
    // do.
    const char *name_;
    bool set_;
    QByteArray old_;
};

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own TempHome, so no settings or folders pass from
// one test to the next. TempHome is declared before MyApp because the app works on home.state()
// and has to be destroyed first.
class TestSettingsView : public QObject {
    Q_OBJECT
private slots:
    void progressUntilLoaded_data()
    {
        QTest::addColumn<bool>("page");
        QTest::newRow("page") << true;
        QTest::newRow("dialog") << false;
    }
    void progressUntilLoaded()
    {
        QFETCH(bool, page);
        // With false the settings start out not loaded, which the checks below confirm; this is
        // how the progress indicator can be seen at all.
        TempHome home(false);
        MyApp app(home.state(), page ? QStringLiteral("/settings") : QStringLiteral("/mysetups"));
        app.show();
        SettingsView *view = nullptr;
        if (page) {
            view = qobject_cast<SettingsView *>(app.navigator()->topPage());
        } else {
            // The dialog lies over the page with the setups, so it is found with top(), while
            // topPage() still gives the page beneath it.
            SettingsDialog::show(app.ui(), app.navigator()->topPage());
            view = qobject_cast<SettingsDialog *>(app.navigator()->top())->view();
        }
        QVERIFY(view);
        // These checks have to come before the first wait. Once the event loop runs, the store can
        // finish loading, and the state with the progress ring would be gone.
        QVERIFY(!home.settings().loaded);
        QVERIFY(!view->isListShown());
        QVERIFY(view->findChild<ProgressRing *>());
        // The page keeps its navigation bar (marking no tab); the dialog has none.
        auto *bar = view->findChild<TitleGeneral *>();
        QCOMPARE(bar != nullptr, page);
        if (bar)
            QCOMPARE(bar->currentPage(), VP::Settings);
        // The same view serves both places: it draws its own background as a page and is
        // see-through in the dialog.
        QCOMPARE(view->isTransparent(), !page);

        QTRY_VERIFY(view->isListShown());
        // The ring may have been deleted or only hidden; either is fine as long as it is not
        // visible.
        QVERIFY(!view->findChild<ProgressRing *>() ||
                !view->findChild<ProgressRing *>()->isVisible());
        QCOMPARE(view->listedKeys(), kShown);
        QVERIFY(view->fieldFor(QStringLiteral("setup_path")));
        QVERIFY(view->dropDownFor(QStringLiteral("preferred_car")));
        QVERIFY(view->toggleFor(QStringLiteral("filter_automatically")));
        QVERIFY(view->toggleFor(QStringLiteral("installed_marketplace")));
        QVERIFY(view->dropDownFor(QStringLiteral("motec_min_laps")));
        // Nothing has been chosen in this home, so these two boxes show the texts for their
        // untouched settings.
        QCOMPARE(view->dropDownFor(QStringLiteral("motec_min_laps"))->currentText(),
                 QStringLiteral("Every log"));
        QCOMPARE(view->dropDownFor(QStringLiteral("language"))->currentText(),
                 QStringLiteral("System"));
    }

    void toggleTwiceStoresOneThenZero_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("filter") << "filter_automatically";
        QTest::newRow("marketplace") << "installed_marketplace";
    }
    void toggleTwiceStoresOneThenZero()
    {
        QFETCH(QString, key);
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/settings"));
        app.show();
        SettingsView *view = openPage(app);
        ToggleSwitch *toggle = view->toggleFor(key);
        QVERIFY(!toggle->isOn());

        // The stored value is compared right after the click, without waiting, because a change
        // has to be written at once. The switch itself is checked with QTRY_VERIFY, as it may
        // follow only when the view is redrawn.
        gui::click(toggle);
        QCOMPARE(stored(home, key).toInt(), 1);
        QTRY_VERIFY(toggle->isOn());
        gui::click(toggle);
        // The 1 stored before makes this 0 meaningful: a missing key would also read as 0, but
        // here the value has to have changed from 1.
        QCOMPARE(stored(home, key).toInt(), 0);
        QTRY_VERIFY(!toggle->isOn());
    }

    void choosingCarStoresItsValue()
    {
        TempHome home;
        // The choices are set before the app is built, so the page finds them when it fills the
        // box. Each pair is the text shown followed by the value stored.
        home.settings().getSetting(QStringLiteral("preferred_car")).options = {
            {QStringLiteral("ANY CAR"), QStringLiteral("any")},
            {QStringLiteral("BMW_M4_GT3"), QStringLiteral("bmw_m4_gt3")},
            {QStringLiteral("AUDI_R8_LMS"), QStringLiteral("audi_r8_lms")}};
        MyApp app(home.state(), QStringLiteral("/settings"));
        app.show();
        SettingsView *view = openPage(app);
        QComboBox *box = view->dropDownFor(QStringLiteral("preferred_car"));
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->currentText(), QStringLiteral("ANY CAR"));

        // On a closed combo box the arrow keys change the choice directly. Down goes from index 0,
        // ANY CAR, to index 1, and its value bmw_m4_gt3 is what must be stored, not its label.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(stored(home, QStringLiteral("preferred_car")).toString(),
                 QStringLiteral("bmw_m4_gt3"));
        // Waits until the box shows index 1, so that the Up key that follows starts from there and
        // ends at index 0.
        QTRY_COMPARE(box->currentText(), QStringLiteral("BMW_M4_GT3"));
        QTest::keyClick(box, Qt::Key_Up);
        // The first choice stores "any", not its label.
        QCOMPARE(stored(home, QStringLiteral("preferred_car")).toString(), QStringLiteral("any"));

        // A saved car that is none of the choices is shown as it is.
        home.settings().updateSetting(QStringLiteral("preferred_car"),
                                      QStringLiteral("lexus_rc_f_gt3"));
        // With index -1 no choice is current, and the combo box shows its placeholder text
        // instead. That is how an unknown value can be displayed without adding it to the choices.
        QTRY_COMPARE(box->currentIndex(), -1);
        QCOMPARE(box->placeholderText(), QStringLiteral("lexus_rc_f_gt3"));
    }

    void typedPathDroppedByRedraw()
    {
        TempHome home;
        home.settings().updateSetting(QStringLiteral("setup_path"),
                                      QStringLiteral("/games/Setups"));
        MyApp app(home.state(), QStringLiteral("/settings"));
        app.show();
        SettingsView *view = openPage(app);
        QLineEdit *field = view->fieldFor(QStringLiteral("setup_path"));
        QCOMPARE(field->text(), QStringLiteral("/games/Setups"));

        // Setting the text from code sends no Return key, so the new path exists only in the
        // field. The click on another setting then redraws the view, and the field goes back to
        // the stored path.
        field->setText(QStringLiteral("/typed/but/not/sent"));
        gui::click(view->toggleFor(QStringLiteral("filter_automatically")));
        QTRY_COMPARE(field->text(), QStringLiteral("/games/Setups"));
        // Makes sure the typed path was dropped and did not reach the store along with the
        // toggle's change.
        QCOMPARE(stored(home, QStringLiteral("setup_path")).toString(),
                 QStringLiteral("/games/Setups"));

        // Enter stores the text as typed, without a check.
        field->setText(QStringLiteral("/no/such/folder"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(stored(home, QStringLiteral("setup_path")).toString(),
                 QStringLiteral("/no/such/folder"));
        // Compared without waiting: the text must not jump back to the old path after Return, not
        // even for a moment.
        QCOMPARE(field->text(), QStringLiteral("/no/such/folder"));
    }

    void changesSurviveRestart()
    {
        TempHome home;
        {
            // The inner block destroys the first app before home.restart(), so nothing of it is
            // left when the second one is built. What the second app shows can then come only from
            // what was saved.
            MyApp app(home.state(), QStringLiteral("/settings"));
            app.show();
            SettingsView *view = openPage(app);
            gui::click(view->toggleFor(QStringLiteral("installed_marketplace")));
            view->fieldFor(QStringLiteral("setup_path"))->setText(QStringLiteral("/elsewhere"));
            // Key_Enter is the key on the number pad, while the other tests send Key_Return. A
            // line edit treats both as the end of input, so both have to store the path.
            QTest::keyClick(view->fieldFor(QStringLiteral("setup_path")), Qt::Key_Enter);
        }
        home.restart();
        MyApp app(home.state(), QStringLiteral("/settings"));
        app.show();
        SettingsView *view = openPage(app);
        QVERIFY(view->toggleFor(QStringLiteral("installed_marketplace"))->isOn());
        // The toggle that was not touched must still be off, which shows that the click changed
        // its own key only.
        QVERIFY(!view->toggleFor(QStringLiteral("filter_automatically"))->isOn());
        QCOMPARE(view->fieldFor(QStringLiteral("setup_path"))->text(),
                 QStringLiteral("/elsewhere"));
    }

    void pickerStartFolder_data()
    {
        QTest::addColumn<bool>("setupsInUse");
        QTest::addColumn<bool>("home");
        QTest::addColumn<bool>("profile");
        QTest::addColumn<QString>("rootName");
        // The rows follow the order in which the start folder is looked for: the Setups folder in
        // use, then HOME, then USERPROFILE, then the Documents folder. Each row takes away one
        // more source, so the next one in line has to answer. Only the first row carries the
        // game's name; the rest say "User Directory".
        QTest::newRow("setups folder") << true << true << true << "Assetto Corsa Competizione";
        QTest::newRow("home") << false << true << true << "User Directory";
        QTest::newRow("profile") << false << false << true << "User Directory";
        QTest::newRow("documents") << false << false << false << "User Directory";
    }
    void pickerStartFolder()
    {
        QFETCH(bool, setupsInUse);
        QFETCH(bool, home);
        QFETCH(bool, profile);
        TempHome temp;
        QDir().mkpath(temp.path() + QStringLiteral("/Users/driver"));
        QDir().mkpath(temp.setupsFolder());
        // Both guards stand before any change to the environment below, so the real values return
        // after each row.
        EnvGuard homeGuard("HOME");
        EnvGuard profileGuard("USERPROFILE");
        // The folder is saved with the platform's separators and one at the end. The picker must
        // still arrive at the clean parent: from ".../Assetto Corsa Competizione/Setups/" the root
        // is ".../Assetto Corsa Competizione".
        if (setupsInUse)
            temp.local().setSetupsFolder(QDir::toNativeSeparators(temp.setupsFolder()) +
                                         QDir::separator());
        if (!home)
            qunsetenv("HOME");
        if (profile)
            qputenv("USERPROFILE",
                    QFile::encodeName(temp.path() + QStringLiteral("/Users/driver")));
        else
            qunsetenv("USERPROFILE");

        const auto start = FolderPicker::startForSetupsFolder(temp.local().setupsFolder());
        // Except for the setups folder, the root is one level above the folder that was found, so
        // that folder itself can be seen in the list. With USERPROFILE at <temp>/Users/driver, for
        // example, the root is <temp>/Users. The Documents location is asked for only here, after
        // HOME was removed, so it is worked out in the same environment as the picker's own
        // answer.
        QString expected;
        if (setupsInUse)
            expected = temp.gameFolder();
        else if (home)
            expected = QFileInfo(temp.path()).absolutePath();
        else if (profile)
            expected = temp.path() + QStringLiteral("/Users"); // the folder of the users' profiles
        else // the Documents folder, wherever the platform puts it without HOME
            expected =
                QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                    .absolutePath();
        QCOMPARE(start.root, QDir::cleanPath(expected));
        QTEST(start.rootName, "rootName");
    }

    // Linux and the Steam Deck: with no Setups folder in use, the picker opens on the game's
    // folder in Steam's Proton prefix; a Setups folder in use still comes first.
    void pickerStartsInProtonGameFolder()
    {
        TempHome temp;
        const QString game =
            temp.path() + QStringLiteral("/.local/share/Steam/steamapps/compatdata/805550/pfx/"
                                         "drive_c/users/steamuser/Documents/"
                                         "Assetto Corsa Competizione");
        // Nothing is saved in the settings at this point; that the folder exists on disk is enough
        // for the picker to find it.
        QDir().mkpath(game + QStringLiteral("/Setups"));
        auto start = FolderPicker::startForSetupsFolder(temp.local().setupsFolder());
        QCOMPARE(start.root, QDir::cleanPath(game));
        QCOMPARE(start.rootName, QStringLiteral("Assetto Corsa Competizione"));

        // Now both game folders exist. The Proton one has not gone away, so the second result
        // proves the order of preference and not just that one folder was missing.
        QDir().mkpath(temp.setupsFolder());
        temp.local().setSetupsFolder(QDir::toNativeSeparators(temp.setupsFolder()) +
                                     QDir::separator());
        start = FolderPicker::startForSetupsFolder(temp.local().setupsFolder());
        QCOMPARE(start.root, QDir::cleanPath(temp.gameFolder()));
    }

    void pickerListsNamesWithoutDotAndPicks()
    {
        TempHome home;
        // The set mixes folders to be listed with ones to be left out. The last entry puts a car
        // folder inside Setups, so that there is something to see after entering it.
        for (const QString &folder :
             {QStringLiteral("Setups"), QStringLiteral("MoTeC"), QStringLiteral("v1.9.8"),
              QStringLiteral(".hidden"), QStringLiteral("Setups/bmw_m4_gt3")})
            QDir().mkpath(home.gameFolder() + QStringLiteral("/") + folder);
        home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/readme.txt"), "x");
        home.writeFile(QStringLiteral("Documents/Assetto Corsa Competizione/NOEXT"), "x");
        home.local().setSetupsFolder(home.setupsFolder() + QStringLiteral("/"));
        MyApp app(home.state(), QStringLiteral("/settings"));
        app.show();
        Navigator *nav = app.navigator();
        SettingsView *view = openPage(app);

        // A tap on the field opens the picker on the game folder.
        gui::click(view->fieldFor(QStringLiteral("setup_path")));
        // The picker may open only once the event loop runs after the tap, hence the wait before
        // the cast.
        QTRY_VERIFY(qobject_cast<FolderPicker *>(nav->top()));
        auto *picker = qobject_cast<FolderPicker *>(nav->top());
        QCOMPARE(picker->rootName(), QStringLiteral("Assetto Corsa Competizione"));
        // Folders come first and files after them, each group by name, which is why NOEXT stands
        // last. v1.9.8, .hidden and readme.txt are missing because their names contain a dot.
        QCOMPARE(picker->entryNames(),
                 QStringList(
                     {QStringLiteral("MoTeC"), QStringLiteral("Setups"), QStringLiteral("NOEXT")}));
        // A file is listed but leads nowhere; the root is as far up as it goes.
        QVERIFY(!picker->enter(QStringLiteral("NOEXT")));
        // The Documents folder lies above the root, so the request is ignored and the folder shown
        // stays the same.
        picker->goTo(home.documents());
        QCOMPARE(picker->currentFolder(), QDir::cleanPath(home.gameFolder()));

        QVERIFY(picker->enter(QStringLiteral("Setups")));
        QCOMPARE(picker->entryNames(), QStringList({QStringLiteral("bmw_m4_gt3")}));
        picker->selectButton()->click();
        QVERIFY(nav->dialogs().isEmpty());
        // The choice is stored cleaned and with the platform's separators: the slash at the end,
        // present in the setting at the start of the test, is gone.
        const QString chosen = QDir::toNativeSeparators(QDir::cleanPath(home.setupsFolder()));
        QCOMPARE(stored(home, QStringLiteral("setup_path")).toString(), chosen);
        QTRY_COMPARE(view->fieldFor(QStringLiteral("setup_path"))->text(), chosen);

        // Cancel and a tap outside change nothing.
        view->pickFolder(QStringLiteral("setup_path"));
        // The picker is fetched again because Select closed the earlier one, and the old pointer
        // must not be used after that.
        picker = qobject_cast<FolderPicker *>(nav->top());
        // Going into MoTeC first makes the check count: if Cancel stored the folder shown, the
        // saved path would no longer be the chosen one.
        QVERIFY(picker->enter(QStringLiteral("MoTeC")));
        picker->cancelButton()->click();
        view->pickFolder(QStringLiteral("setup_path"));
        gui::tapOutsideDialog(nav);
        QVERIFY(nav->dialogs().isEmpty());
        QCOMPARE(stored(home, QStringLiteral("setup_path")).toString(), chosen);
    }

    // A tap highlights and Select takes the highlighted folder; a double tap goes into a
    // folder, and Select without a highlight takes the folder shown. The view then says
    // what the chosen folder holds.
    void pickerSelectsTheHighlightedFolderAndTellsWhatItHolds()
    {
        TempHome home;
        // Sets up the count expected further down. audi_r8_lms holds one setup and a .gitkeep that
        // does not count; bmw_m4_gt3 holds only an empty track folder but is still a car folder.
        // Together that makes "2 car folders, 1 setup".
        home.writeFile(
            QStringLiteral("Documents/Assetto Corsa Competizione/Setups/audi_r8_lms/monza/a.json"),
            "{}");
        home.writeFile(
            QStringLiteral(
                "Documents/Assetto Corsa Competizione/Setups/audi_r8_lms/monza/.gitkeep"),
            "");
        QDir().mkpath(home.gameFolder() + QStringLiteral("/Setups/bmw_m4_gt3/Spa"));
        QDir().mkpath(home.gameFolder() + QStringLiteral("/Empty"));
        home.local().setSetupsFolder(home.setupsFolder());
        MyApp app(home.state(), QStringLiteral("/settings"));
        app.show();
        Navigator *nav = app.navigator();
        SettingsView *view = openPage(app);
        // A Setups folder is already in use, yet there is no line about it: the text belongs to a
        // folder just picked, not to one that was saved earlier.
        QCOMPARE(view->foundText(QStringLiteral("setup_path")), QString());

        view->pickFolder(QStringLiteral("setup_path"));
        auto *picker = qobject_cast<FolderPicker *>(nav->top());
        auto *list = picker->findChild<QListWidget *>(QStringLiteral("entries"));
        QCOMPARE(picker->entryNames(),
                 QStringList({QStringLiteral("Empty"), QStringLiteral("Setups")}));
        // A list receives its mouse events in the viewport, and visualItemRect() gives positions
        // in the viewport as well, so the click goes there and not to the list widget. Item 1 is
        // Setups.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        // There is no signal to wait for when something must not happen, so a short pause gives a
        // wrong change of folder time to show.
        QTest::qWait(20);
        QCOMPARE(picker->entryNames(),
                 QStringList({QStringLiteral("Empty"), QStringLiteral("Setups")})); // still here
        picker->selectButton()->click();
        QVERIFY(nav->dialogs().isEmpty());
        const QString setups = QDir::toNativeSeparators(QDir::cleanPath(home.setupsFolder()));
        QCOMPARE(stored(home, QStringLiteral("setup_path")).toString(), setups);
        QTRY_COMPARE(view->foundText(QStringLiteral("setup_path")),
                     QStringLiteral("2 car folders, 1 setup"));

        // A double tap goes in; Select then takes the folder shown.
        view->pickFolder(QStringLiteral("setup_path"));
        picker = qobject_cast<FolderPicker *>(nav->top());
        list = picker->findChild<QListWidget *>(QStringLiteral("entries"));
        const QPoint empty = list->visualItemRect(list->item(0)).center();
        // A real double click begins with an ordinary click, which highlights the folder. Sending
        // both checks that the highlight does not keep the double click from going in.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, empty); // the first press
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, empty);
        QTRY_COMPARE(picker->currentFolder(),
                     QDir::cleanPath(home.gameFolder() + QStringLiteral("/Empty")));
        // Entering the folder must also drop the highlight of the row clicked before, since Select
        // now has to take the folder shown, which is Empty.
        picker->selectButton()->click();
        QCOMPARE(stored(home, QStringLiteral("setup_path")).toString(),
                 QDir::toNativeSeparators(
                     QDir::cleanPath(home.gameFolder() + QStringLiteral("/Empty"))));
        QTRY_COMPARE(
            view->foundText(QStringLiteral("setup_path")),
            QStringLiteral("no car folders here — the Setups folder holds one folder per car"));

        // A path typed by hand is not one just chosen: no line for it.
        view->fieldFor(QStringLiteral("setup_path"))->setText(QStringLiteral("/typed"));
        QTest::keyClick(view->fieldFor(QStringLiteral("setup_path")), Qt::Key_Return);
        QTRY_COMPARE(view->foundText(QStringLiteral("setup_path")), QString());
    }

    void setupsFolderCountReadsLikeTheScan()
    {
        TempHome home;
        const QString base = QStringLiteral("Documents/Assetto Corsa Competizione/Setups/");
        // Writes 3 x 500 = 1500 setups. i % 4 spreads them over four track folders with 125 files
        // each, and i in the file name keeps every file distinct, so none overwrites another.
        for (int car = 0; car < 3; ++car)
            for (int i = 0; i < 500; ++i)
                home.writeFile(
                    base + QStringLiteral("car%1/track%2/s%3.json").arg(car).arg(i % 4).arg(i),
                    "{}");
        // The next three entries must not change the count: a hidden file inside a track folder, a
        // json file lying directly in the Setups folder, and a hidden folder that would otherwise
        // make a fourth car.
        home.writeFile(base + QStringLiteral("car0/track0/.DS_Store"), "");
        home.writeFile(base + QStringLiteral("x.json"), "{}");
        QDir().mkpath(home.setupsFolder() + QStringLiteral("/.git/objects"));
        const auto count = SetupsFolderCount::of(home.setupsFolder());
        QCOMPARE(count.carFolders, 3);
        QCOMPARE(count.setups, 1500);
        QCOMPARE(count.summary(), QStringLiteral("3 car folders, 1,500 setups"));
    }

    // The path bar: every step whole within the bar; when they do not fit, the steps after
    // the root give way to "…" and the folder shown keeps its whole name.
    void pathBarElidesInTheMiddle()
    {
        TempHome home;
        const QStringList deep = {
            QStringLiteral("Setups"), QStringLiteral("a_rather_long_car_folder_name_gt3_evo"),
            QStringLiteral("another_long_track_folder_name"), QStringLiteral("deeper_still_folder"),
            QStringLiteral("the_deepest_folder_of_all")};
        QDir().mkpath(home.gameFolder() + QStringLiteral("/") + deep.join(QLatin1Char('/')));
        home.local().setSetupsFolder(home.setupsFolder());
        MyApp app(home.state(), QStringLiteral("/settings"));
        app.show();
        Navigator *nav = app.navigator();
        openPage(app)->pickFolder(QStringLiteral("setup_path"));
        auto *picker = qobject_cast<FolderPicker *>(nav->top());
        QCOMPARE(picker->pathLabels(), QStringList({QStringLiteral("Assetto Corsa Competizione")}));
        picker->goTo(home.gameFolder() + QStringLiteral("/Setups"));
        QCOMPARE(picker->pathLabels(), QStringList({QStringLiteral("Assetto Corsa Competizione"),
                                                    QStringLiteral("Setups")}));

        // The root and the five folders below it make six steps, with names too long to fit in the
        // bar together.
        picker->goTo(home.gameFolder() + QStringLiteral("/") + deep.join(QLatin1Char('/')));
        // Lets the bar lay itself out before its labels and sizes are read.
        QApplication::processEvents();
        const QStringList labels = picker->pathLabels();
        QCOMPARE(labels.first(), QStringLiteral("Assetto Corsa Competizione"));
        QCOMPARE(labels.last(), QStringLiteral("the_deepest_folder_of_all"));
        QVERIFY2(labels.contains(QStringLiteral("…")),
                 qPrintable(labels.join(QStringLiteral(" > "))));
        auto *bar = picker->findChild<QWidget *>(QStringLiteral("pathBar"));
        // Steps that were taken out remain children of the bar and are marked with the property
        // "gone". They have to be skipped, as their sizes say nothing about what is shown.
        for (auto *step : bar->findChildren<QToolButton *>(QStringLiteral("pathStep"))) {
            if (step->property("gone").toBool())
                continue;
            QVERIFY(step->geometry().right() <= bar->width());
            // A button wider than its text has room for the whole name, so no step is cut off
            // within itself.
            QVERIFY(step->width() > step->fontMetrics().horizontalAdvance(step->text()));
        }
        // "…" leads to the last folder left out.
        for (auto *step : bar->findChildren<QToolButton *>(QStringLiteral("pathStep")))
            if (step->text() == QStringLiteral("…") && !step->property("gone").toBool()) {
                // The click changes the folder shown, so the loop ends here and does not go on
                // through steps collected before it.
                step->click();
                break;
            }
        const QString deepest =
            QDir::cleanPath(home.gameFolder() + QStringLiteral("/") + deep.join(QLatin1Char('/')));
        const QString now = picker->currentFolder();
        // The folder reached must be a true ancestor of the deepest one. The added slash keeps a
        // folder whose name merely begins the same way from matching.
        QVERIFY(now != deepest && deepest.startsWith(now + QStringLiteral("/")));
        // The labels were copied before the click, so a name missing from them belongs to a step
        // that "…" stood for.
        QVERIFY(!labels.contains(QFileInfo(now).fileName()));
    }

    // A Setups folder in use that is the game's folder itself (a wrong choice saved
    // earlier): the trail does not name the game twice.
    void pathBarDoesNotRepeatTheRootsName()
    {
        TempHome home;
        QDir().mkpath(home.gameFolder() + QStringLiteral("/Setups/bmw_m4_gt3"));
        home.local().setSetupsFolder(home.gameFolder());
        MyApp app(home.state(), QStringLiteral("/settings"));
        app.show();
        Navigator *nav = app.navigator();
        openPage(app)->pickFolder(QStringLiteral("setup_path"));
        auto *picker = qobject_cast<FolderPicker *>(nav->top());
        // The picker starts one level above the folder in use. For a proper Setups folder that is
        // the game's folder, but here it is Documents, although the first step is still labelled
        // with the game's name.
        QCOMPARE(picker->root(), QDir::cleanPath(home.documents()));
        QCOMPARE(picker->pathLabels(), QStringList({QStringLiteral("Assetto Corsa Competizione")}));
        // The folder shown is now the game's own and has the same name as the label of the root,
        // so the trail stays at one step. Only Setups, entered next, adds a second.
        QVERIFY(picker->enter(QStringLiteral("Assetto Corsa Competizione")));
        QCOMPARE(picker->pathLabels(), QStringList({QStringLiteral("Assetto Corsa Competizione")}));
        QVERIFY(picker->enter(QStringLiteral("Setups")));
        QCOMPARE(picker->pathLabels(), QStringList({QStringLiteral("Assetto Corsa Competizione"),
                                                    QStringLiteral("Setups")}));
    }

    void theDialogAndALongPath()
    {
        TempHome home;
        // Eight repeats of 22 characters, with 14 before and 33 after, give 223 characters, far
        // more than the field can show. The folder is never created; the field displays the path
        // without needing it.
        const QString longPath = QStringLiteral("/home/someone/") +
                                 QStringLiteral("very_long_folder_name/").repeated(8) +
                                 QStringLiteral("Assetto Corsa Competizione/Setups");
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        SettingsDialog::show(app.ui(), app.navigator()->topPage());
        auto *dialog = qobject_cast<SettingsDialog *>(app.navigator()->top());
        SettingsView *view = dialog->view();
        QTRY_VERIFY(view->isListShown());
        // No empty band under the header; the gear keeps its distance from the title.
        QVERIFY(!view->findChild<QWidget *>(QStringLiteral("topBar"))->isVisible());
        auto *gear = dialog->findChild<QLabel *>(QStringLiteral("gear"));
        auto *title = dialog->findChild<QLabel *>(QStringLiteral("title"));
        // The title is centred in its label, so its text starts after half of the spare width.
        // With a label 300 wide at 50 and a text 100 wide, it starts at 50 + (300 - 100) / 2 =
        // 150.
        const int titleStart =
            title->geometry().left() +
            (title->width() - title->fontMetrics().horizontalAdvance(title->text())) / 2;
        QVERIFY2(titleStart - gear->geometry().right() >= 10,
                 qPrintable(QString::number(titleStart - gear->geometry().right())));

        // An empty field says what belongs there.
        auto *field = qobject_cast<PathField *>(view->fieldFor(QStringLiteral("setup_path")));
        QVERIFY(field->text().isEmpty());
        QVERIFY(field->placeholderText().contains(QStringLiteral("Setups")));

        // The value is changed in the store and not in the field, so this also checks that the
        // open dialog follows the store.
        home.settings().updateSetting(QStringLiteral("setup_path"), longPath);
        QTRY_COMPARE(field->text(), longPath);
        QCOMPARE(field->toolTip(), longPath);
        // text() keeps the full path, while shownText() is what is drawn: shortened in the middle,
        // so that both the start and the folder's own name can be read.
        const QString shown = field->shownText();
        QVERIFY2(shown.contains(QStringLiteral("…")) &&
                     shown.startsWith(QStringLiteral("/home/")) &&
                     shown.endsWith(QStringLiteral("Setups")),
                 qPrintable(shown));
        QVERIFY(field->fontMetrics().horizontalAdvance(shown) <= field->width());
        field->setFocus();
        QTRY_COMPARE(field->shownText(), longPath); // whole while in use
    }
};

// Creates the QApplication that widgets need and runs the tests. The moc file is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSettingsView)
#include "test_settings_view.moc"
