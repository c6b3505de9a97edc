// The settings view as page and in the dialog: the progress indicator before the store has
// loaded, the four settings with their controls, every change stored at once, the typed
// path dropped by a redraw, and the folder picker with its start folder and its filter.
#include "app/my_app.h"
#include "gui_helpers.h"
#include "log_capture.h"
#include "temp_home.h"
#include "widgets/other/folder_picker.h"
#include "widgets/other/progress_ring.h"
#include "widgets/other/settings_dialog.h"
#include "widgets/other/toggle_switch.h"
#include "widgets/routes/settings.h"
#include "widgets/title_general.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace {

const QStringList kShown = {"setup_path", "preferred_car", "filter_automatically",
                            "installed_marketplace"};

QVariant stored(TempHome &home, const QString &key)
{
    return QSettings(home.settingsFile(), QSettings::IniFormat).value(key);
}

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
    explicit EnvGuard(const char *name) : name_(name), set_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
    }
    ~EnvGuard()
    {
        if (set_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    bool set_;
    QByteArray old_;
};

} // namespace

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
        TempHome home(false);
        MyApp app(page ? QStringLiteral("/settings") : QStringLiteral("/mysetups"));
        app.show();
        SettingsView *view = nullptr;
        if (page) {
            view = qobject_cast<SettingsView *>(app.navigator()->topPage());
        } else {
            home.settings().show(app.navigator()->topPage());
            view = qobject_cast<SettingsDialog *>(app.navigator()->top())->view();
        }
        QVERIFY(view);
        QVERIFY(!home.settings().loaded);
        QVERIFY(!view->isListShown());
        QVERIFY(view->findChild<ProgressRing *>());
        // The page keeps its navigation bar (marking no tab); the dialog has none.
        auto *bar = view->findChild<TitleGeneral *>();
        QCOMPARE(bar != nullptr, page);
        if (bar)
            QCOMPARE(bar->currentPage(), VP::Settings);
        QCOMPARE(view->isTransparent(), !page);

        QTRY_VERIFY(view->isListShown());
        QVERIFY(!view->findChild<ProgressRing *>() ||
                !view->findChild<ProgressRing *>()->isVisible());
        QCOMPARE(view->listedKeys(), kShown);
        QVERIFY(view->fieldFor("setup_path"));
        QVERIFY(view->dropDownFor("preferred_car"));
        QVERIFY(view->toggleFor("filter_automatically"));
        QVERIFY(view->toggleFor("installed_marketplace"));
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
        MyApp app(QStringLiteral("/settings"));
        app.show();
        SettingsView *view = openPage(app);
        ToggleSwitch *toggle = view->toggleFor(key);
        QVERIFY(!toggle->isOn());

        gui::click(toggle);
        QCOMPARE(stored(home, key).toInt(), 1);
        QTRY_VERIFY(toggle->isOn());
        gui::click(toggle);
        QCOMPARE(stored(home, key).toInt(), 0);
        QTRY_VERIFY(!toggle->isOn());
    }

    void choosingCarStoresItsValue()
    {
        TempHome home;
        home.settings().getSetting("preferred_car").options = {
            {"ANY CAR", "any"}, {"BMW_M4_GT3", "bmw_m4_gt3"}, {"AUDI_R8_LMS", "audi_r8_lms"}};
        MyApp app(QStringLiteral("/settings"));
        app.show();
        SettingsView *view = openPage(app);
        QComboBox *box = view->dropDownFor("preferred_car");
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->currentText(), QString("ANY CAR"));

        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(stored(home, "preferred_car").toString(), QString("bmw_m4_gt3"));
        QTRY_COMPARE(box->currentText(), QString("BMW_M4_GT3"));
        QTest::keyClick(box, Qt::Key_Up);
        // The first choice stores "any", not its label.
        QCOMPARE(stored(home, "preferred_car").toString(), QString("any"));

        // A saved car that is none of the choices is shown as it is.
        home.settings().updateSetting("preferred_car", "lexus_rc_f_gt3");
        QTRY_COMPARE(box->currentIndex(), -1);
        QCOMPARE(box->placeholderText(), QString("lexus_rc_f_gt3"));
    }

    void typedPathDroppedByRedraw()
    {
        TempHome home;
        home.settings().updateSetting("setup_path", "/games/Setups");
        MyApp app(QStringLiteral("/settings"));
        app.show();
        SettingsView *view = openPage(app);
        QLineEdit *field = view->fieldFor("setup_path");
        QCOMPARE(field->text(), QString("/games/Setups"));

        field->setText("/typed/but/not/sent");
        gui::click(view->toggleFor("filter_automatically"));
        QTRY_COMPARE(field->text(), QString("/games/Setups"));
        QCOMPARE(stored(home, "setup_path").toString(), QString("/games/Setups"));

        // Enter stores the text as typed, without a check.
        field->setText("/no/such/folder");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(stored(home, "setup_path").toString(), QString("/no/such/folder"));
        QCOMPARE(field->text(), QString("/no/such/folder"));
    }

    void changesSurviveRestart()
    {
        TempHome home;
        {
            MyApp app(QStringLiteral("/settings"));
            app.show();
            SettingsView *view = openPage(app);
            gui::click(view->toggleFor("installed_marketplace"));
            view->fieldFor("setup_path")->setText("/elsewhere");
            QTest::keyClick(view->fieldFor("setup_path"), Qt::Key_Enter);
        }
        home.restart();
        MyApp app(QStringLiteral("/settings"));
        app.show();
        SettingsView *view = openPage(app);
        QVERIFY(view->toggleFor("installed_marketplace")->isOn());
        QVERIFY(!view->toggleFor("filter_automatically")->isOn());
        QCOMPARE(view->fieldFor("setup_path")->text(), QString("/elsewhere"));
    }

    void pickerStartFolder_data()
    {
        QTest::addColumn<bool>("setupsInUse");
        QTest::addColumn<bool>("home");
        QTest::addColumn<bool>("profile");
        QTest::addColumn<QString>("rootName");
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
        QDir().mkpath(temp.path() + "/Users/driver");
        QDir().mkpath(temp.setupsFolder());
        EnvGuard homeGuard("HOME");
        EnvGuard profileGuard("USERPROFILE");
        if (setupsInUse)
            AppState::current().local.setupsFolder =
                QDir::toNativeSeparators(temp.setupsFolder()) + QDir::separator();
        if (!home)
            qunsetenv("HOME");
        if (profile)
            qputenv("USERPROFILE", QFile::encodeName(temp.path() + "/Users/driver"));
        else
            qunsetenv("USERPROFILE");

        const auto start = FolderPicker::startForSetupsFolder();
        QString expected;
        if (setupsInUse)
            expected = temp.gameFolder();
        else if (home)
            expected = QFileInfo(temp.path()).absolutePath();
        else if (profile)
            expected = temp.path() + "/Users"; // the folder of the users' profiles
        else // the Documents folder, wherever the platform puts it without HOME
            expected =
                QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                    .absolutePath();
        QCOMPARE(start.root, QDir::cleanPath(expected));
        QTEST(start.rootName, "rootName");
    }

    void pickerListsNamesWithoutDotAndPicks()
    {
        TempHome home;
        for (const char *folder : {"Setups", "MoTeC", "v1.9.8", ".hidden", "Setups/bmw_m4_gt3"})
            QDir().mkpath(home.gameFolder() + "/" + folder);
        home.writeFile("Documents/Assetto Corsa Competizione/readme.txt", "x");
        home.writeFile("Documents/Assetto Corsa Competizione/NOEXT", "x");
        AppState::current().local.setupsFolder = home.setupsFolder() + "/";
        MyApp app(QStringLiteral("/settings"));
        app.show();
        Navigator *nav = app.navigator();
        SettingsView *view = openPage(app);

        // A tap on the field opens the picker on the game folder.
        gui::click(view->fieldFor("setup_path"));
        QTRY_VERIFY(qobject_cast<FolderPicker *>(nav->top()));
        auto *picker = qobject_cast<FolderPicker *>(nav->top());
        QCOMPARE(picker->rootName(), QString("Assetto Corsa Competizione"));
        QCOMPARE(picker->entryNames(), QStringList({"MoTeC", "Setups", "NOEXT"}));
        // A file is listed but leads nowhere; the root is as far up as it goes.
        QVERIFY(!picker->enter("NOEXT"));
        picker->goTo(home.documents());
        QCOMPARE(picker->currentFolder(), QDir::cleanPath(home.gameFolder()));

        QVERIFY(picker->enter("Setups"));
        QCOMPARE(picker->entryNames(), QStringList({"bmw_m4_gt3"}));
        picker->selectButton()->click();
        QVERIFY(nav->dialogs().isEmpty());
        const QString chosen = QDir::toNativeSeparators(QDir::cleanPath(home.setupsFolder()));
        QCOMPARE(stored(home, "setup_path").toString(), chosen);
        QTRY_COMPARE(view->fieldFor("setup_path")->text(), chosen);

        // Cancel and a tap outside change nothing.
        view->pickFolder("setup_path");
        picker = qobject_cast<FolderPicker *>(nav->top());
        QVERIFY(picker->enter("MoTeC"));
        picker->cancelButton()->click();
        view->pickFolder("setup_path");
        gui::tapOutsideDialog(nav);
        QVERIFY(nav->dialogs().isEmpty());
        QCOMPARE(stored(home, "setup_path").toString(), chosen);
    }

    void pickerEntersFolderOnTap()
    {
        TempHome home;
        QDir().mkpath(home.gameFolder() + "/Setups/audi_r8_lms");
        AppState::current().local.setupsFolder = home.setupsFolder();
        MyApp app(QStringLiteral("/settings"));
        app.show();
        Navigator *nav = app.navigator();
        openPage(app)->pickFolder("setup_path");
        auto *picker = qobject_cast<FolderPicker *>(nav->top());
        auto *list = picker->findChild<QListWidget *>("entries");
        QVERIFY(list);
        const QRect item = list->visualItemRect(list->item(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        QTRY_COMPARE(picker->entryNames(), QStringList({"audi_r8_lms"}));
        QCOMPARE(picker->currentFolder(), QDir::cleanPath(home.setupsFolder()));
    }
};

QTEST_MAIN(TestSettingsView)
#include "test_settings_view.moc"
