// The settings store: first run, loading saved values, updates, listeners and the token.
#include "general/debug_log.h"
#include "log_capture.h"
#include "temp_home.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

// Drives the settings store in a temporary home and checks it from three sides: the values in
// memory, the files on disk and the captured log lines. Tests of saved values write first, call
// restart() and then ask home.settings() again. Where a LogCapture stands relative to the home or
// the restart decides which lines it can see, so the order of these declarations matters. The last
// test leaves the store aside and follows dlog() through nested AppState objects.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void firstRunWritesDefaults()
    {
        // Declared before the home so that lines written while the store first loads are caught
        // too.
        LogCapture log;
        TempHome home;
        auto &s = home.settings();
        QVERIFY(s.loaded);
        QCOMPARE(s.settings.size(), 8);
        QStringList keys;
        for (const auto &setting : s.settings)
            keys << setting.key;
        // The comparison covers order as well as content, so a new setting has to be entered here
        // at its place in the list, and the count above raised.
        QCOMPARE(keys,
                 QStringList(
                     {QStringLiteral("token"), QStringLiteral("setup_path"),
                      QStringLiteral("preferred_car"), QStringLiteral("filter_automatically"),
                      QStringLiteral("installed_marketplace"), QStringLiteral("motec_terms_agreed"),
                      QStringLiteral("motec_min_laps"), QStringLiteral("language")}));

        // A second QSettings on the same file shows that the defaults were written to disk and are
        // not just held in memory.
        QSettings stored(home.settingsFile(), QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("setup_path")).toString(), QStringLiteral(""));
        QCOMPARE(stored.value(QStringLiteral("preferred_car")).toString(), QStringLiteral("any"));
        QCOMPARE(stored.value(QStringLiteral("motec_min_laps")).toString(), QStringLiteral("0"));
        QCOMPARE(stored.value(QStringLiteral("language")).toString(), QStringLiteral("system"));
        for (const QString &key :
             {QStringLiteral("filter_automatically"), QStringLiteral("installed_marketplace"),
              QStringLiteral("motec_terms_agreed")})
            QCOMPARE(stored.value(key).toString(), QStringLiteral("0"));
        // On a first run nothing has been saved, so no line may claim that a saved value was
        // loaded.
        QVERIFY(log.startingWith(QStringLiteral(""))
                    .filter(QStringLiteral("loaded saved value"))
                    .isEmpty());
        // The token is stored, but never in the plain settings file.
        QVERIFY(!stored.contains("token"));
        QVERIFY(QFile::exists(home.tokenFile()));
        QCOMPARE(s.getSetting(QStringLiteral("preferred_car")).options,
                 QList<SelectOption>({{QStringLiteral("No car selected"), QStringLiteral("any")}}));
    }

    void savedValuesLoadAndLog()
    {
        TempHome home;
        auto &s = home.settings();
        s.updateSetting(QStringLiteral("filter_automatically"), 1);
        s.updateSetting(QStringLiteral("preferred_car"), QStringLiteral("lexus_rc_f_gt3"));
        s.updateSetting(QStringLiteral("setup_path"), QStringLiteral("/games/Setups"));

        // Starts after the updates, so the lines found below come from the restart and not from
        // setting the values.
        LogCapture log;
        home.restart();
        auto &again = home.settings();
        // getValue() gives an on/off setting as a bool, while the value field keeps the number 1
        // that is stored and logged.
        QCOMPARE(again.getSetting(QStringLiteral("filter_automatically")).getValue(),
                 QVariant(true));
        QCOMPARE(again.getSetting(QStringLiteral("filter_automatically")).value, QVariant(1));
        QVERIFY(log.has(QStringLiteral("filter_automatically loaded saved value of 1")));
        QVERIFY(log.has(QStringLiteral("installed_marketplace loaded saved value of 0")));
        // A car that is not known yet is loaded as it was saved.
        QCOMPARE(again.getSetting(QStringLiteral("preferred_car")).value.toString(),
                 QStringLiteral("lexus_rc_f_gt3"));
        QCOMPARE(again.getSetting(QStringLiteral("setup_path")).value.toString(),
                 QStringLiteral("/games/Setups"));
    }

    void updateValidatesOnOff_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("on") << QVariant(1) << 1 << "set filter_automatically to true";
        QTest::newRow("off") << QVariant(0) << 0 << "set filter_automatically to false";
        // A new home holds 0, so "keeps old" means 0 here. The log line names the value that was
        // kept, not the 5 that was passed in.
        QTest::newRow("five keeps old") << QVariant(5) << 0 << "set filter_automatically to false";
        QTest::newRow("minus one keeps old")
            << QVariant(-1) << 0 << QStringLiteral("set filter_automatically to false");
        QTest::newRow("text keeps old") << QVariant(QStringLiteral("yes")) << 0
                                        << QStringLiteral("set filter_automatically to false");
    }
    void updateValidatesOnOff()
    {
        QFETCH(QVariant, input);
        QFETCH(int, stored);
        TempHome home;
        // Declared after the home, because the check at the end takes the first captured line to
        // be the one from updateSetting.
        LogCapture log;
        home.settings().updateSetting(QStringLiteral("filter_automatically"), input);
        QCOMPARE(home.settings().getSetting(QStringLiteral("filter_automatically")).value,
                 QVariant(stored));
        QCOMPARE(QSettings(home.settingsFile(), QSettings::IniFormat)
                     .value("filter_automatically")
                     .toInt(),
                 stored);
        // value(0) gives an empty string if nothing was logged, so a lost line shows up as a
        // failed comparison and not as an index out of range.
        QTEST(log.lines().value(0), "logLine");
    }

    void storedOutOfRangeIsNotTaken()
    {
        TempHome home;
        {
            // QSettings writes its pending changes at the latest when it is destroyed. The inner
            // block therefore puts the 7 on disk before the restart reads the file.
            QSettings raw(home.settingsFile(), QSettings::IniFormat);
            raw.setValue("installed_marketplace", 7);
        }
        home.restart();
        QCOMPARE(home.settings().getSetting(QStringLiteral("installed_marketplace")).value,
                 QVariant(0));
        // The file is put right as well: the 7 is replaced by 0 on disk, not merely ignored in
        // memory.
        QCOMPARE(QSettings(home.settingsFile(), QSettings::IniFormat)
                     .value(QStringLiteral("installed_marketplace"))
                     .toString(),
                 QStringLiteral("0"));
    }

    void listenersAndOnLoaded()
    {
        // With false the store is not loaded yet when settings() returns, which leaves time to
        // attach the spy and the callback. The check that loaded is still false guards this.
        TempHome home(false);
        auto &s = home.settings();
        QSignalSpy changed(&s, &SettingsHandler::changed);
        int loadedCalls = 0;
        s.onLoaded = [&] { ++loadedCalls; };
        QVERIFY(!s.loaded);
        // Loading finishes while the event loop runs, and QTRY_VERIFY keeps it running until the
        // flag is set or its timeout passes.
        QTRY_VERIFY(s.loaded);
        QCOMPARE(loadedCalls, 1);
        // The whole load counts as one change, however many settings it reads; the update below
        // adds the second.
        QCOMPARE(changed.count(), 1);
        s.updateSetting(QStringLiteral("installed_marketplace"), 1);
        QCOMPARE(changed.count(), 2);

        // Assigned after loading: never called.
        int late = 0;
        s.onLoaded = [&] { ++late; };
        // Runs the event loop for a moment, so that a callback queued by mistake would have the
        // chance to fire before the count is checked.
        QTest::qWait(20);
        QCOMPARE(late, 0);
    }

    void unknownKeyIsAnError()
    {
        TempHome home;
        // A key that is not in the list throws instead of giving back an empty setting, so callers
        // must pass a key the store knows.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 home.settings().getSetting(QStringLiteral("colour")));
    }

    void tokenStaysOutOfLogAndPlainFile()
    {
        const QString secret = QStringLiteral("bob~17~c2VjcmV0LXNlY3JldC1zZWNyZXQ");
        // Stays in place over the update and the restart, so both saving and loading the token are
        // covered.
        LogCapture log;
        TempHome home;
        // The searches below look for the opening characters of the token's last part, so a line
        // that quotes the token cut short after them still fails.
        home.settings().updateSetting(QStringLiteral("token"), secret);
        home.restart();
        QCOMPARE(home.settings().getSetting(QStringLiteral("token")).value.toString(), secret);
        for (const auto &line : log.lines())
            QVERIFY2(!line.contains(QStringLiteral("c2VjcmV0")), qPrintable(line));
        QFile plain(home.settingsFile());
        // Without this check a file that could not be opened would read as empty and pass the next
        // line.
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
        const QString first = home.path() + QStringLiteral("/log/first.log");
        const QString second = home.path() + QStringLiteral("/log/second.log");
        // Gives "-" for a file that cannot be opened, which keeps a missing file apart from an
        // empty one.
        const auto text = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                               : QStringLiteral("-");
        };
        {
            AppState outer(AppConfig{.logFile = first, .logToStderr = false});
            dlog(QStringLiteral("one"));
            {
                // While it lives, the inner state takes over dlog(); when its block ends, the
                // outer one is in use again. That is why "three" joins "one" in the first file.
                AppState inner(AppConfig{.logFile = second, .logToStderr = false});
                dlog(QStringLiteral("two"));
            }
            dlog(QStringLiteral("three"));
            // Opens a path that an earlier state has already written, so the file holding "two"
            // moves to ".1" and "four" starts a new one.
            AppState again(AppConfig{.logFile = second, .logToStderr = false});
            dlog(QStringLiteral("four"));
        }
        // Both states are gone by now, so this line must not turn up in any of the files read
        // below.
        dlog(QStringLiteral("after"));
        QCOMPARE(text(first), QStringLiteral("one\nthree\n"));
        QCOMPARE(text(second + QStringLiteral(".1")), QStringLiteral("two\n"));
        QCOMPARE(text(second), QStringLiteral("four\n"));
        QCOMPARE(QFile::permissions(first) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
    }
};

// The guiless main still creates a QCoreApplication, whose event loop the waits in
// listenersAndOnLoaded depend on.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
