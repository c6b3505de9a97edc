// The login token in the platform's credential store. ctest runs this inside a private
// D-Bus session with an unlocked Secret Service (see CMakeLists.txt).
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
    job.setKey("token");
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    co_return job.error() == QKeychain::NoError ? job.textData() : QString("<error>");
}

} // namespace

class TestTokenKeychain : public QObject {
    Q_OBJECT
private slots:
    void tokenLivesInTheCredentialStore()
    {
        QVERIFY2(!qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty(), "needs a session bus");
        const QString service = "tuneshelf-test-" + QUuid::createUuid().toString(QUuid::Id128);
        TempHome home(true, service);
        home.settings().updateSetting("token", "carol~5~secret-part");
        QTRY_COMPARE(await(readDirectly(service)), QString("carol~5~secret-part"));
        QVERIFY(!QFile::exists(home.tokenFile()));
        QVERIFY(!QSettings(home.settingsFile(), QSettings::IniFormat).contains("token"));

        home.restart();
        QCOMPARE(home.settings().getSetting("token").value.toString(),
                 QString("carol~5~secret-part"));
    }

    void withoutACredentialStoreTheFileServes()
    {
        // ctest runs this case with no session bus at all.
        QVERIFY2(qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty(), "must run without a session bus");
        const QString service = "tuneshelf-test-" + QUuid::createUuid().toString(QUuid::Id128);
        TempHome home(true, service);
        home.settings().updateSetting("token", "dave~6~secret-part");
        QTRY_VERIFY(QFile::exists(home.tokenFile()));
        QVERIFY(!QSettings(home.settingsFile(), QSettings::IniFormat).contains("token"));
        home.restart();
        QCOMPARE(home.settings().getSetting("token").value.toString(),
                 QString("dave~6~secret-part"));
    }
};

QTEST_GUILESS_MAIN(TestTokenKeychain)
#include "test_token_keychain.moc"
