// Reading a dropped setup file and copying it into the Setups folder: what is refused, what
// is created, and that no existing file is ever replaced.
#include "general/file_move.h"
#include "logic/local_manager.h"
#include "logic/setup_import.h"
#include "logic/setup_scan.h"
#include "setup_helpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The file is created straight in the temporary folder, and the returned value is its full path.
// The bytes are on disk by the time a caller uses that path, because the QFile closes when the
// function ends.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

// Each test makes its own temporary folder, so none depends on the order in which they run or on
// what another left behind.
class TestSetupImport : public QObject {
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // This column also decides the expected outcome: reading() wants a setup exactly when the
        // text here is not empty.
        QTest::addColumn<QString>("car"); // empty: refused
        QTest::newRow("setup") << QByteArray("{\"carName\": \"bmw_m4_gt3\", \"x\": 1}")
                               << "bmw_m4_gt3";
        QTest::newRow("car not first")
            << QByteArray("{\"a\": {}, \"carName\": \"audi\"}") << "audi";
        QTest::newRow("not json") << QByteArray("carName") << "";
        // A complete object followed by one more character is refused, so the whole content has to
        // be a single JSON document.
        QTest::newRow("trailing garbage") << QByteArray("{\"carName\": \"a\"} x") << "";
        QTest::newRow("array") << QByteArray("[{\"carName\": \"a\"}]") << "";
        QTest::newRow("car a number") << QByteArray("{\"carName\": 1}") << "";
        QTest::newRow("empty car") << QByteArray("{\"carName\": \"\"}") << "";
        // The car becomes a folder name in copyInto(), so a separator in it would add a level to
        // the path. The next rows are refused for the same use: ".." would lead out of the Setups
        // folder, and a backslash separates folders on Windows.
        QTest::newRow("car with a slash") << QByteArray("{\"carName\": \"a/b\"}") << "";
        QTest::newRow("car climbing") << QByteArray("{\"carName\": \"..\"}") << "";
        // Two rounds of escaping: the C++ literal yields a\\b in the JSON text, which the JSON
        // reader turns into a\b, with one backslash.
        QTest::newRow("car with a backslash") << QByteArray("{\"carName\": \"a\\\\b\"}") << "";
        // Windows reserves this name for the console, so it can't serve as a folder there.
        QTest::newRow("device name") << QByteArray("{\"carName\": \"CON\"}") << "";
        QTest::newRow("not utf-8") << QByteArray("{\"carName\": \"\xff\"}") << "";
        // The padding alone has kMaxSetupBytes characters and the text around it adds 25 bytes.
        // The JSON is valid and the car is plain, so the size is the only ground for refusal.
        QTest::newRow("too large") << QByteArray("{\"carName\": \"a\", \"p\": \"") +
                                          QByteArray(LocalManager::kMaxSetupBytes, 'x') + "\"}"
                                   << "";
    }
    void reading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, car);
        QTemporaryDir dir;
        const QString path = write(dir, QStringLiteral("dropped.json"), bytes);
        const SetupImport::Read result = SetupImport::read(path);
        QCOMPARE(result.setup.has_value(), !car.isEmpty());
        // A refusal has to come with a text that tells why. The test ends here for such rows, as
        // there is no setup to look into below.
        if (car.isEmpty()) {
            QVERIFY(!result.problem.isEmpty());
            return;
        }
        QCOMPARE(result.setup->car, car);
        QCOMPARE(result.setup->fileName, QStringLiteral("dropped.json"));
        // The bytes are kept exactly as they were in the file, not written anew from the parsed
        // JSON.
        QCOMPARE(result.setup->bytes, bytes);
    }

    void missingFileAndFolder()
    {
        QTemporaryDir dir;
        QVERIFY(!SetupImport::read(dir.filePath(QStringLiteral("none.json"))).setup);
        QVERIFY(!SetupImport::read(dir.path()).setup);
    }

    void copying()
    {
        QTemporaryDir dir;
        const QString setups = dir.filePath(QStringLiteral("Setups"));
        QVERIFY(QDir().mkpath(setups));
        // These bytes would be refused by read(), since the car in them is a number. copyInto()
        // still takes them: the folder comes from the car field, and the bytes are copied without
        // another look.
        const SetupImport::Dropped dropped{QStringLiteral("x"), QStringLiteral("fast.json"),
                                           QStringLiteral("bmw_m4_gt3"), "{\"carName\": 1}"};
        const QString target = setups + QStringLiteral("/bmw_m4_gt3/monza/fast.json");

        // Missing car and track folders are made.
        QString written;
        QCOMPARE(SetupImport::copyInto(setups, dropped, QStringLiteral("monza"), &written),
                 SetupImport::Outcome::Copied);
        // The reported path may use the platform's own separators, so it is brought to forward
        // slashes before the comparison.
        QCOMPARE(QDir::fromNativeSeparators(written), target);
        QCOMPARE(read(target), dropped.bytes);

        // The name is taken now: the file stays as it was.
        SetupImport::Dropped other = dropped;
        // Other bytes under the same name, so that a replaced file would show in the comparison
        // below.
        other.bytes = "{\"carName\": 2}";
        QCOMPARE(SetupImport::copyInto(setups, other, QStringLiteral("monza")),
                 SetupImport::Outcome::NameTaken);
        QCOMPARE(read(target), dropped.bytes);

        // Names that are not plain write nothing anywhere.
        QCOMPARE(SetupImport::copyInto(setups, dropped, QStringLiteral("../monza")),
                 SetupImport::Outcome::Unsafe);
        // The track is now "spa", which has no folder yet. If folders were made before the file
        // name was checked, that folder would be left behind and found below.
        other.fileName = QStringLiteral("../../x.json");
        QCOMPARE(SetupImport::copyInto(setups, other, QStringLiteral("spa")),
                 SetupImport::Outcome::Unsafe);
        QVERIFY(!QFile::exists(setups + QStringLiteral("/bmw_m4_gt3/spa")));

        // Without a Setups folder nothing is made.
        QCOMPARE(SetupImport::copyInto(dir.filePath(QStringLiteral("gone")), dropped,
                                       QStringLiteral("spa")),
                 SetupImport::Outcome::Failed);
        // Only car and track folders are made on demand; a Setups folder that is gone is not
        // brought back.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone"))));
    }

    void aTakenNameIsNeverReplaced()
    {
        // The last step of an import: the whole file gets its name only while that is free,
        // also when another file took it after the import looked.
        QTemporaryDir dir;
        const QString partial =
            write(dir, QStringLiteral(".new.partial"), "{\"carName\": \"new\"}");
        const QString taken = write(dir, QStringLiteral("fast.json"), "{\"carName\": \"old\"}");
        QString error;
        QCOMPARE(FileMove::toFreeName(partial, taken, &error), FileMove::Outcome::NameTaken);
        QCOMPARE(read(taken), QByteArray("{\"carName\": \"old\"}"));
        // After NameTaken the source is still there with its content, so the caller can try
        // another name or remove it. The next step does the former with this same file.
        QCOMPARE(read(partial), QByteArray("{\"carName\": \"new\"}"));

        const QString free = dir.filePath(QStringLiteral("quick.json"));
        QCOMPARE(FileMove::toFreeName(partial, free, &error), FileMove::Outcome::Moved);
        QCOMPARE(read(free), QByteArray("{\"carName\": \"new\"}"));
        QVERIFY(!QFile::exists(partial));
    }

    void partialFilesAreNeverListedAndGoLater()
    {
        QTemporaryDir dir;
        const QString setups = dir.filePath(QStringLiteral("Setups"));
        const QString monza = setups + QStringLiteral("/bmw_m4_gt3/monza");
        QVERIFY(QDir().mkpath(monza));
        // What imports killed before their last step left: one long ago, one just now.
        const auto leftover = [&](const QString &name, const QDateTime &at) {
            QFile f(monza + QStringLiteral("/") + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\"carName\": ");
            // The bytes are flushed before the time is set, as a later write of buffered bytes
            // would move the modification time to now again.
            QVERIFY(f.flush() && f.setFileTime(at, QFileDevice::FileModificationTime));
        };
        // Both names follow one pattern: a dot, the name of the file being imported, a fixed tag
        // and 12 hexadecimal digits. Only the age differs in kind: this one gets a time one hour
        // back, the other the present.
        const QString old = QStringLiteral(".fast.json.tuneshelf-import-0123456789ab");
        const QString fresh = QStringLiteral(".slow.json.tuneshelf-import-ba9876543210");
        leftover(old, QDateTime::currentDateTime().addSecs(-3600));
        leftover(fresh, QDateTime::currentDateTime());
        QCOMPARE(SetupScan::scan(setups).setups->size(), 0);

        const SetupImport::Dropped dropped{QStringLiteral("x"), QStringLiteral("fast.json"),
                                           QStringLiteral("bmw_m4_gt3"), "{\"carName\": 1}"};
        QCOMPARE(SetupImport::copyInto(setups, dropped, QStringLiteral("monza")),
                 SetupImport::Outcome::Copied);
        // The import leaves its file alone, and takes away what a crash left long ago; a
        // partial file that may belong to an import under way stays.
        QCOMPARE(QDir(monza).entryList(QDir::Files | QDir::Hidden),
                 QStringList({fresh, QStringLiteral("fast.json")}));
        QCOMPARE(namesOf(*SetupScan::scan(setups).setups),
                 QStringList({QStringLiteral("fast.json")}));
    }
};

QTEST_GUILESS_MAIN(TestSetupImport)
#include "test_setup_import.moc"
