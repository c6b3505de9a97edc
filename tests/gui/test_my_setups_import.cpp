// Dropping a setup file onto My Setups: the drop hint, the lock of one second, the import
// dialog and the copy into the Setups folder, and the files that are not imported.
#include "my_setups_fixture.h"

#include "log_capture.h"
#include "logic/track_names.h"
#include "widgets/frame/modal_layer.h"
#include "widgets/setups/setup_import_dialog.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace mysetups;

namespace {

// Drives the import by sending drag and drop events to the page's body and checking the page, the
// dialogs and the files on disk afterwards. A test writes its setups before the fixture loads
// them, opens the page, then drops a file made in a temporary folder; clicking a track entry in
// the dialog is what starts the copy. Events are sent synchronously, so hover, lock and dialog are
// checked straight after a drop, while fades, the end of the lock and the renewed page are polled.
// The events only point at the mime data held here, so a Drag must outlive the sending.
struct Drag {
    QMimeData mime;
    explicit Drag(const QStringList &files)
    {
        QList<QUrl> urls;
        for (const QString &file : files)
            urls << QUrl::fromLocalFile(file);
        mime.setUrls(urls);
    }
};

// Sends the event straight to the widget, without a drag session of the platform, so its handler
// has run by the time this returns.
void enter(QWidget *target, Drag &drag)
{
    QDragEnterEvent event(target->rect().center(), Qt::CopyAction, &drag.mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &event);
}

// Enters first, as a real drag does, so that the hover state is set before the drop has to clear
// it.
void drop(QWidget *target, Drag &drag)
{
    enter(target, drag);
    QDropEvent event(QPointF(target->rect().center()), Qt::CopyAction, &drag.mime, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(target, &event);
}

// The file is closed and flushed when it goes out of scope on return, so the caller gets the path
// of a complete file.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

// A missing or unreadable file gives an empty array, so a comparison with expected bytes also
// fails when the file was never written.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Dialogs of other types are skipped by the cast. Null means that no import dialog is open, so
// callers verify the result before using it.
SetupImportDialog *importDialog(Navigator *nav)
{
    for (QWidget *w : nav->dialogs())
        if (auto *d = qobject_cast<SetupImportDialog *>(w))
            return d;
    return nullptr;
}

} // namespace

class TestMySetupsImport : public QObject {
    Q_OBJECT
private slots:
    void dropHintCrossFades()
    {
        Fixture f;
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                     QStringLiteral("a.json"));
        f.load();
        MySetupView *view = f.open();
        QVERIFY(!view->dropHint()->isVisible());
        // The test never writes x.json: the hint has to appear for the drag alone, before a file
        // is read.
        Drag drag({f.home.path() + QStringLiteral("/x.json")});
        enter(view->body(), drag);
        QVERIFY(view->dropHover());
        // Checked without waiting, because the fade has to start inside the event handler; only
        // its end is polled.
        QVERIFY(view->isFading());
        QTRY_VERIFY(!view->isFading());
        QVERIFY(view->dropHint()->isVisible());
        QVERIFY(!view->list()->isVisible());
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(view->body(), &leave);
        QVERIFY(!view->dropHover());
        // The list and the hint swap visibility for good only once the fade back has ended, so
        // this wait must come before the two checks.
        QTRY_VERIFY(!view->isFading());
        QVERIFY(view->list()->isVisible());
        QVERIFY(!view->dropHint()->isVisible());
    }

    void dropImportsIntoTheChosenTrack()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice"));
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                     QStringLiteral("a.json"));
        f.writeSetup(QStringLiteral("audi_r8_lms"), QStringLiteral("spa"),
                     QStringLiteral("b.json"));
        f.load();
        MySetupView *view = f.open();
        // Leaves a search text on the old page. The empty search at the end then shows that the
        // page was really replaced.
        QTest::keyClicks(view->searchField(), QStringLiteral("a.json"));
        QTemporaryDir desk;
        // The library holds only a BMW and an Audi here, so the import also has to make the folder
        // of the car.
        const QByteArray bytes = content(QStringLiteral("porsche_992_gt3_r")).toUtf8();
        const QString file = writeFile(desk, QStringLiteral("fast.json"), bytes);
        const QString second = writeFile(desk, QStringLiteral("second.json"), bytes);
        // Stands before the drop, because the messages are logged while the drop is handled.
        LogCapture log;

        // Two files in one drop: only the first is imported, which the missing second.json shows
        // at the end.
        Drag drag({file, second});
        drop(view->body(), drag);
        QVERIFY(!view->dropHover());
        QVERIFY(view->importBusy());
        SetupImportDialog *dialog = importDialog(f.nav());
        QVERIFY(dialog);
        QVERIFY(log.has(QStringLiteral("reading setup details...")));
        QVERIFY(log.has(QStringLiteral("Car: porsche_992_gt3_r, selecting track...")));
        QCOMPARE(dialog->size(), QSize(650, 700));
        // The library's tracks first, in the library's folders, then the rest of the game's;
        // the car has no known picture here.
        QStringList tracks;
        // Keeps the order of the entries, so an index found in this list also picks the matching
        // button.
        for (QAbstractButton *entry : dialog->trackEntries())
            tracks << entry->text();
        QCOMPARE(tracks.mid(0, 2), QStringList({QStringLiteral("monza"), QStringLiteral("spa")}));
        // The library's monza and spa stand in for the game's own entries and are not added to
        // them, so the total stays that of the game.
        QCOMPARE(tracks.size(), TrackNames::all().size());
        QVERIFY(!dialog->hasCarPicture());

        // A second drop within the second is ignored; after it, a drop is read again.
        drop(view->body(), drag);
        // The one dialog is still that of the first drop.
        QCOMPARE(f.nav()->dialogs().size(), 1);
        QTRY_VERIFY(!view->importBusy());

        gui::click(dialog->trackEntries()[tracks.indexOf(QStringLiteral("spa"))]);
        // The path is built from the car named in the file, the chosen track and the dropped
        // file's own name.
        const QString target =
            f.home.setupsFolder() + QStringLiteral("/porsche_992_gt3_r/spa/fast.json");
        // There may be no page for a moment, hence the null check first. The old pointer is only
        // compared, never followed, as its page may be gone by now.
        QTRY_VERIFY(f.view() && f.view() != view);
        QCOMPARE(readFile(target), bytes);
        QVERIFY(!QFile::exists(f.home.setupsFolder() +
                               QStringLiteral("/porsche_992_gt3_r/spa/second.json")));
        // A fresh page that lists the imported setup.
        MySetupView *fresh = f.view();
        QCOMPARE(fresh->searchText(), QString());
        // A single route means that the dialog is closed and the new page took the old one's place
        // instead of being stacked on it.
        QCOMPARE(f.nav()->routeNames(), QStringList({QStringLiteral("/mysetups")}));
        QVERIFY(shownNames(fresh).contains(QStringLiteral("fast.json")));
    }

    // Every track of the game can be chosen, also one the library has no folder for; a track
    // the library holds writes into its folder, the import car's own where it has one.
    void everyTrackOfTheGameIsOffered()
    {
        Fixture f;
        // The game's list spells this track red_bull_ring. Both spellings must be taken as one
        // track, offered under the library's folder name.
        f.writeSetup(QStringLiteral("audi_r8_lms"), QStringLiteral("Red Bull Ring"),
                     QStringLiteral("a.json"));
        f.writeSetup(QStringLiteral("audi_r8_lms"), QStringLiteral("spa"),
                     QStringLiteral("b.json"));
        // Differs from the Audi's spa only in case. The dropped file is for this BMW, so its own
        // spelling, Spa, is the one that must be offered.
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("Spa"), QStringLiteral("c.json"));
        // Not a track of the game, and close to spa in name: it must stay an entry of its own and
        // not be merged with it.
        f.writeSetup(QStringLiteral("audi_r8_lms"), QStringLiteral("spa_old"),
                     QStringLiteral("d.json"));
        f.load();
        MySetupView *view = f.open();
        QTemporaryDir desk;
        const QByteArray bytes = content(QStringLiteral("bmw_m4_gt3")).toUtf8();
        Drag drag({writeFile(desk, QStringLiteral("fast.json"), bytes)});
        drop(view->body(), drag);
        SetupImportDialog *dialog = importDialog(f.nav());
        QVERIFY(dialog);
        QStringList tracks;
        QStringList shown;
        // The text is the folder name that the import writes to; the accessible name is the form
        // shown to the user.
        for (QAbstractButton *entry : dialog->trackEntries()) {
            tracks << entry->text();
            shown << entry->accessibleName();
        }
        // The library's three tracks first (in any order), then the other 23 of the game.
        QCOMPARE(QSet<QString>(tracks.begin(), tracks.begin() + 3),
                 QSet<QString>({QStringLiteral("Red Bull Ring"), QStringLiteral("Spa"),
                                QStringLiteral("spa_old")}));
        // What is left after taking out the two game tracks that the library covers. The list is
        // compared in order, so the game's own order must be kept: 3 + 23 = 26 entries, one more
        // than the game has, because of spa_old.
        QStringList rest = TrackNames::all();
        rest.removeAll(QStringLiteral("red_bull_ring"));
        rest.removeAll(QStringLiteral("Spa"));
        QCOMPARE(tracks.mid(3), rest);
        QCOMPARE(shown.count(QStringLiteral("RED BULL RING")), 1);
        QCOMPARE(shown.count(QStringLiteral("SPA")), 1);
        QVERIFY(shown.contains(QStringLiteral("SPA OLD")));

        // No car in the library has a folder for this track, so the import has to make it.
        gui::click(dialog->trackEntries()[tracks.indexOf(QStringLiteral("Hungaroring"))]);
        QTRY_VERIFY(f.view() && f.view() != view);
        QCOMPARE(
            readFile(f.home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/Hungaroring/fast.json")),
            bytes);
        QVERIFY(shownNames(f.view()).contains(QStringLiteral("fast.json")));
    }

    void closingTheDialogImportsNothing()
    {
        Fixture f;
        signUp(f.home, QStringLiteral("alice")); // the car icons come with the session
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                     QStringLiteral("a.json"));
        f.load();
        MySetupView *view = f.open();
        QTemporaryDir desk;
        Drag drag({writeFile(desk, QStringLiteral("fast.json"),
                             content(QStringLiteral("bmw_m4_gt3")).toUtf8())});
        drop(view->body(), drag);
        SetupImportDialog *dialog = importDialog(f.nav());
        QVERIFY(dialog);
        // A car the catalogue has a picture for shows it.
        QVERIFY(dialog->hasCarPicture());
        gui::tapOutsideDialog(f.nav());
        // Nothing is expected to happen, so there is no condition to poll; the fixed wait gives a
        // wrong import time to show itself.
        QTest::qWait(200);
        // The same page object as before: only an import that was started renews the page.
        QCOMPARE(f.view(), view);
        QCOMPARE(view->importTrack(), QString());
        QVERIFY(
            !QFile::exists(f.home.setupsFolder() + QStringLiteral("/bmw_m4_gt3/monza/fast.json")));
    }

    // Each message begins with the file name of its row. Plain literals are stored as QString,
    // which fits the text columns, while the bytes need an explicit QByteArray.
    void filesThatAreNotImported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("not json") << "notes.json" << QByteArray("hello")
                                  << "notes.json is not a setup file";
        QTest::newRow("json without a car") << "nocar.json" << QByteArray("{\"basicSetup\": {}}")
                                            << "nocar.json is not a setup file";
        QTest::newRow("car is not a text")
            << "num.json" << QByteArray("{\"carName\": 5}") << "num.json is not a setup file";
        // The car name becomes a folder name under the Setups folder, so this one would lead two
        // levels above it and has to be refused.
        QTest::newRow("car climbs out of the folder")
            << "evil.json" << QByteArray("{\"carName\": \"../../evil\"}")
            << "evil.json is not a setup file";
        // The car name is complete before the cut, so finding the name is not enough: the whole
        // text has to parse.
        QTest::newRow("truncated json")
            << "cut.json" << QByteArray("{\"carName\": \"bmw_m4_gt3\", \"a\": [1, 2")
            << "cut.json is not a setup file";
    }
    void filesThatAreNotImported()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        Fixture f;
        f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                     QStringLiteral("a.json"));
        f.load();
        MySetupView *view = f.open();
        QTemporaryDir desk;
        Drag drag({writeFile(desk, name, bytes)});
        drop(view->body(), drag);
        QVERIFY(f.nav()->dialogs().isEmpty());
        // Compares with the message column of the current row, which is why that column is not
        // fetched above.
        QTEST(snackText(f.nav()), "message");
        // A refused file holds the lock just as an accepted one does.
        QVERIFY(view->importBusy());
        QTRY_VERIFY(!view->importBusy());
        // The library's own car folder is still the only one, so a refused file leaves no empty
        // folder behind either.
        QCOMPARE(QDir(f.home.setupsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("bmw_m4_gt3")}));
    }

    void aTakenNameIsNotReplaced()
    {
        Fixture f;
        const QString existing = f.writeSetup(QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                                              QStringLiteral("a.json"));
        f.load();
        MySetupView *view = f.open();
        const QByteArray before = readFile(existing);
        QTemporaryDir desk;
        // Same car and file name as the existing setup, so choosing monza leads to the same path.
        // The bytes must differ from those in place, or the last comparison could not tell a kept
        // file from a replaced one.
        Drag drag({writeFile(desk, QStringLiteral("a.json"),
                             content(QStringLiteral("bmw_m4_gt3"), 99).toUtf8())});
        drop(view->body(), drag);
        SetupImportDialog *dialog = importDialog(f.nav());
        QVERIFY(dialog);
        for (QAbstractButton *entry : dialog->trackEntries())
            if (entry->text() == QStringLiteral("monza"))
                gui::click(entry);
        QTRY_COMPARE(snackText(f.nav()),
                     QStringLiteral("a.json is already there; nothing was imported"));
        QCOMPARE(readFile(existing), before);
        // The page is renewed all the same.
        QTRY_VERIFY(f.view() && f.view() != view);
    }
};

QTEST_MAIN(TestMySetupsImport)
#include "test_my_setups_import.moc"
