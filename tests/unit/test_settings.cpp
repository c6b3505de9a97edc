// The settings store: first run, loading saved values, updates, listeners and the token.
#include "general/debug_log.h"
#include "log_capture.h"
#include "temp_home.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void firstRunWritesDefaults()
    {
        LogCapture log;
        TempHome home;
        auto &s = home.settings();
        QVERIFY(s.loaded);
        QCOMPARE(s.settings.size(), 8);
        QStringList keys;
        for (const auto &setting : s.settings)
            keys << setting.key;
        QCOMPARE(keys, QStringList({"token", "setup_path", "preferred_car", "filter_automatically",
                                    "installed_marketplace", "motec_terms_agreed", "motec_min_laps",
                                    "language"}));

        QSettings stored(home.settingsFile(), QSettings::IniFormat);
        QCOMPARE(stored.value("setup_path").toString(), QString(""));
        QCOMPARE(stored.value("preferred_car").toString(), QString("any"));
        QCOMPARE(stored.value("motec_min_laps").toString(), QString("0"));
        QCOMPARE(stored.value("language").toString(), QString("system"));
        for (const char *key :
             {"filter_automatically", "installed_marketplace", "motec_terms_agreed"})
            QCOMPARE(stored.value(key).toString(), QString("0"));
        QVERIFY(log.startingWith("").filter("loaded saved value").isEmpty());
        // The token is stored, but never in the plain settings file.
        QVERIFY(!stored.contains("token"));
        QVERIFY(QFile::exists(home.tokenFile()));
        QCOMPARE(s.getSetting("preferred_car").options,
                 QList<SelectOption>({{"No car selected", "any"}}));
    }

    void savedValuesLoadAndLog()
    {
        TempHome home;
        auto &s = home.settings();
        s.updateSetting("filter_automatically", 1);
        s.updateSetting("preferred_car", "lexus_rc_f_gt3");
        s.updateSetting("setup_path", "/games/Setups");

        LogCapture log;
        home.restart();
        auto &again = home.settings();
        QCOMPARE(again.getSetting("filter_automatically").getValue(), QVariant(true));
        QCOMPARE(again.getSetting("filter_automatically").value, QVariant(1));
        QVERIFY(log.has("filter_automatically loaded saved value of 1"));
        QVERIFY(log.has("installed_marketplace loaded saved value of 0"));
        // A car that is not known yet is loaded as it was saved.
        QCOMPARE(again.getSetting("preferred_car").value.toString(), QString("lexus_rc_f_gt3"));
        QCOMPARE(again.getSetting("setup_path").value.toString(), QString("/games/Setups"));
    }

    void updateValidatesOnOff_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("on") << QVariant(1) << 1 << "set filter_automatically to true";
        QTest::newRow("off") << QVariant(0) << 0 << "set filter_automatically to false";
        QTest::newRow("five keeps old") << QVariant(5) << 0 << "set filter_automatically to false";
        QTest::newRow("minus one keeps old")
            << QVariant(-1) << 0 << "set filter_automatically to false";
        QTest::newRow("text keeps old")
            << QVariant("yes") << 0 << "set filter_automatically to false";
    }
    void updateValidatesOnOff()
    {
        QFETCH(QVariant, input);
        QFETCH(int, stored);
        TempHome home;
        LogCapture log;
        home.settings().updateSetting("filter_automatically", input);
        QCOMPARE(home.settings().getSetting("filter_automatically").value, QVariant(stored));
        QCOMPARE(QSettings(home.settingsFile(), QSettings::IniFormat)
                     .value("filter_automatically")
                     .toInt(),
                 stored);
        QTEST(log.lines().value(0), "logLine");
    }

    void storedOutOfRangeIsNotTaken()
    {
        TempHome home;
        {
            QSettings raw(home.settingsFile(), QSettings::IniFormat);
            raw.setValue("installed_marketplace", 7);
        }
        home.restart();
        QCOMPARE(home.settings().getSetting("installed_marketplace").value, QVariant(0));
        QCOMPARE(QSettings(home.settingsFile(), QSettings::IniFormat)
                     .value("installed_marketplace")
                     .toString(),
                 QString("0"));
    }

    void listenersAndOnLoaded()
    {
        TempHome home(false);
        auto &s = home.settings();
        QSignalSpy changed(&s, &SettingsHandler::changed);
        int loadedCalls = 0;
        s.onLoaded = [&] { ++loadedCalls; };
        QVERIFY(!s.loaded);
        QTRY_VERIFY(s.loaded);
        QCOMPARE(loadedCalls, 1);
        QCOMPARE(changed.count(), 1);
        s.updateSetting("installed_marketplace", 1);
        QCOMPARE(changed.count(), 2);

        // Assigned after loading: never called.
        int late = 0;
        s.onLoaded = [&] { ++late; };
        QTest::qWait(20);
        QCOMPARE(late, 0);
    }

    void unknownKeyIsAnError()
    {
        TempHome home;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, home.settings().getSetting("colour"));
    }

    void tokenStaysOutOfLogAndPlainFile()
    {
        const QString secret = "bob~17~c2VjcmV0LXNlY3JldC1zZWNyZXQ";
        LogCapture log;
        TempHome home;
        home.settings().updateSetting("token", secret);
        home.restart();
        QCOMPARE(home.settings().getSetting("token").value.toString(), secret);
        for (const auto &line : log.lines())
            QVERIFY2(!line.contains("c2VjcmV0"), qPrintable(line));
        QFile plain(home.settingsFile());
        QVERIFY(plain.open(QIODevice::ReadOnly));
        QVERIFY(!plain.readAll().contains("c2VjcmV0"));
        // The fallback file is the user's alone.
        QCOMPARE(QFile::permissions(home.tokenFile()) &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                      QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }
    void theLogFileBelongsToTheProgramState()
    {
        // Each state writes its own log file while it is the state in use; the file of an
        // earlier run stays beside it as "<file>.1".
        TempHome home;
        const QString first = home.path() + "/log/first.log";
        const QString second = home.path() + "/log/second.log";
        const auto text = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("-");
        };
        {
            AppState outer(AppConfig{.logFile = first, .logToStderr = false});
            dlog("one");
            {
                AppState inner(AppConfig{.logFile = second, .logToStderr = false});
                dlog("two");
            }
            dlog("three");
            AppState again(AppConfig{.logFile = second, .logToStderr = false});
            dlog("four");
        }
        dlog("after");
        QCOMPARE(text(first), QString("one\nthree\n"));
        QCOMPARE(text(second + ".1"), QString("two\n"));
        QCOMPARE(text(second), QString("four\n"));
        QCOMPARE(QFile::permissions(first) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
