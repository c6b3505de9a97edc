// One running program per user: the real program started two and three times on one home
// folder, offscreen.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void aSecondStartRaisesTheFirstAndEnds()
    {
        QTemporaryDir home;
        const QString runtime = home.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // the token's store answers at once: none
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TUNESHELF_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9"));
        const QString log =
            home.filePath(QStringLiteral(".local/share/Tuneshelf/Tuneshelf/tuneshelf.log"));
        QVERIFY(QDir().mkpath(QFileInfo(log).absolutePath()));
        QFile older(log);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("a line of an earlier run\n");
        older.close();

        const auto start = [&](QProcess &p) {
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QStringLiteral(TUNESHELF_PROGRAM), {});
            return p.waitForStarted(10000);
        };
        const auto ended = [](QProcess &p) {
            if (p.state() == QProcess::NotRunning)
                return;
            p.kill();
            p.waitForFinished(10000);
        };

        // The first start keeps the earlier run's log as ".1" and writes its own.
        QProcess first;
        QVERIFY(start(first));
        const auto stopFirst = qScopeGuard([&] { ended(first); });
        QTRY_COMPARE_WITH_TIMEOUT(readAll(log + QStringLiteral(".1")),
                                  QByteArray("a line of an earlier run\n"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains("\n"), 20000);
        const QByteArray firstLog = readAll(log);

        // A second start asks the first to come to the front and ends, leaving its log be.
        QProcess second;
        QVERIFY(start(second));
        const auto stopSecond = qScopeGuard([&] { ended(second); });
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QTRY_VERIFY_WITH_TIMEOUT(
            readAll(log).contains("another start of Tuneshelf brought this window to the front"),
            20000);
        QVERIFY(readAll(log).startsWith(firstLog));
        QCOMPARE(readAll(log + QStringLiteral(".1")), QByteArray("a line of an earlier run\n"));

        // The first one crashes; the next start is the only one again and keeps its log.
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        const QByteArray crashedLog = readAll(log);
        QProcess third;
        QVERIFY(start(third));
        const auto stopThird = qScopeGuard([&] { ended(third); });
        QTRY_COMPARE_WITH_TIMEOUT(readAll(log + QStringLiteral(".1")), crashedLog, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains("\n"), 20000);
        QCOMPARE(third.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
