// The login token in the platform's credential store. ctest runs this inside a private
// D-Bus session with an unlocked Secret Service (see CMakeLists.txt).
#include "log_capture.h"
#include "temp_home.h"

#include <QFile>
#include <QSettings>
#include <QTest>
#include <QUuid>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace {

QCoro::Task<QString> readDirectly(QString service)
{
    QKeychain::ReadPasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(QStringLiteral("token"));
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    co_return job.error() == QKeychain::NoError ? job.textData() : QStringLiteral("<error>");
}

} // namespace

class TestTokenKeychain : public QObject {
    Q_OBJECT
private slots:
    void tokenLivesInTheCredentialStore()
    {
        QVERIFY2(!qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty(), "needs a session bus");
        const QString service =
            QStringLiteral("tuneshelf-test-") + QUuid::createUuid().toString(QUuid::Id128);
        TempHome home(true, service);
        home.settings().updateSetting(QStringLiteral("token"),
                                      QStringLiteral("carol~5~secret-part"));
        QTRY_COMPARE(await(readDirectly(service)), QStringLiteral("carol~5~secret-part"));
        QVERIFY(!QFile::exists(home.tokenFile()));
        QVERIFY(!QSettings(home.settingsFile(), QSettings::IniFormat).contains("token"));

        home.restart();
        QCOMPARE(home.settings().getSetting(QStringLiteral("token")).value.toString(),
                 QStringLiteral("carol~5~secret-part"));
    }

    void withoutACredentialStoreTheFileServes()
    {
        // ctest runs this case with no session bus at all.
        QVERIFY2(qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty(), "must run without a session bus");
        const QString service =
            QStringLiteral("tuneshelf-test-") + QUuid::createUuid().toString(QUuid::Id128);
        TempHome home(true, service);
        home.settings().updateSetting(QStringLiteral("token"),
                                      QStringLiteral("dave~6~secret-part"));
        QTRY_VERIFY(QFile::exists(home.tokenFile()));
        QVERIFY(!QSettings(home.settingsFile(), QSettings::IniFormat).contains("token"));
        home.restart();
        QCOMPARE(home.settings().getSetting(QStringLiteral("token")).value.toString(),
                 QStringLiteral("dave~6~secret-part"));
    }

    void aStoreThatDoesNotAnswerIsNeverWritten()
    {
        // ctest runs this case with no session bus: every credential store call fails, as
        // with a keyring not yet unlocked at login.
        QVERIFY2(qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty(), "must run without a session bus");
        const QString service =
            QStringLiteral("tuneshelf-test-") + QUuid::createUuid().toString(QUuid::Id128);
        LogCapture log;
        TempHome home(true, service);
        QCOMPARE(home.settings().getSetting(QStringLiteral("token")).value.toString(), QString());
        QTest::qWait(200); // a write, had one started, has failed over to the file by now
        QVERIFY(!QFile::exists(home.tokenFile()));
        const QStringList tries =
            log.startingWith(QStringLiteral("credential store did not answer"));
        QCOMPARE(tries.size(), 2);
        QVERIFY(tries[0].endsWith(QStringLiteral("trying the protected file")));
        QVERIFY(log.has(
            QStringLiteral("no login token in the protected file, asking the credential store "
                           "again shortly")));
        QVERIFY(log.has(QStringLiteral("no login token stored")));

        // With a token in the fallback file, the file answers and says so.
        home.writeFile(QStringLiteral("config/token"), "erin~7~secret-part");
        log.clear();
        home.restart();
        QCOMPARE(home.settings().getSetting(QStringLiteral("token")).value.toString(),
                 QStringLiteral("erin~7~secret-part"));
        QVERIFY(log.has(QStringLiteral("login token read from the protected file")));
        QVERIFY(log.startingWith(QStringLiteral("login token")).size() == 1);
        // The file answered: the store is not asked again, so the start does not wait.
        QCOMPARE(log.startingWith(QStringLiteral("credential store did not answer")).size(), 1);
        QVERIFY(log.startingWith(QStringLiteral("no login token in the protected file")).isEmpty());
        for (const QString &line : log.lines())
            QVERIFY(!line.contains(QStringLiteral("secret-part")));
    }
};

QTEST_GUILESS_MAIN(TestTokenKeychain)
#include "test_token_keychain.moc"
