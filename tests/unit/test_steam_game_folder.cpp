// The game's folder inside Steam's Proton prefix (Linux, Steam Deck): which Steam roots and
// libraries are searched, and what a hostile libraryfolders.vdf can and cannot do; on real
// temporary folder trees.
#include "log_capture.h"
#include "logic/local_manager.h"
#include "logic/steam_game_folder.h"
#include "logic/vdf_reader.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Relative, with no leading slash: it is appended to a Steam root or to a library's path, so the
// same text serves for both.
const QString kPrefixGame = QStringLiteral("steamapps/compatdata/805550/pfx/drive_c/users/"
                                           "steamuser/Documents/Assetto Corsa Competizione");
// The three roots are relative to the home, so a test joins them to home.path() with a slash of
// its own. In the detection rows they stand bare, because the home does not exist yet when the
// rows are built.
const QString kRoot = QStringLiteral(".local/share/Steam");
const QString kDotSteam = QStringLiteral(".steam/steam");
const QString kFlatpak = QStringLiteral(".var/app/com.valvesoftware.Steam/.local/share/Steam");
const QString kVdf = QStringLiteral("steamapps/libraryfolders.vdf");

// Writes the current form: one numbered block per path, counted from 0 in the list's order. Paths
// go in unescaped, so a backslash in one reaches the reader as the start of a VDF escape; the
// control character row of libraryPaths_data() relies on that. The path is the last argument
// filled in, so a percent sign in it is not taken for a placeholder.
QByteArray libraryFolders(const QStringList &paths)
{
    QByteArray text = "\"libraryfolders\"\n{\n";
    for (int i = 0; i < paths.size(); ++i)
        text += QStringLiteral("\t\"%1\"\n\t{\n\t\t\"path\"\t\t\"%2\"\n\t\t\"label\"\t\t\"\"\n"
                               "\t\t\"apps\"\n\t\t{\n\t\t\t\"805550\"\t\t\"123\"\n\t\t}\n\t}\n")
                    .arg(i)
                    .arg(paths[i])
                    .toUtf8();
    // The root block closes with exactly these two bytes. Rows that call chopped(2) count on it to
    // leave that block open while each library block stays complete.
    return text + "}\n";
}

// The setup in a game folder is named after the folder, so the one found tells which won.
QString setupNameFor(const QString &gameFolder)
{
    // Replaces the slashes in a copy, so the result is a single file name: "Documents/Assetto
    // Corsa Competizione" gives "in Documents_Assetto Corsa Competizione.json".
    return QStringLiteral("in ") + QString(gameFolder).replace(u'/', u'_') +
           QStringLiteral(".json");
}

// Makes a game folder with one setup in it. The folder is relative to the home, as in the rows.
void writeSetup(TempHome &home, const QString &gameFolder, const QString &name)
{
    home.writeFile(gameFolder + QStringLiteral("/Setups/bmw_m4_gt3/Spa/") + name,
                   "{\"carName\": \"bmw_m4_gt3\"}");
    // detection() compares motecFolder() with this folder, so each game folder gets one beside its
    // Setups.
    QDir().mkpath(home.path() + QStringLiteral("/") + gameFolder + QStringLiteral("/MoTeC"));
}

} // namespace

// Works at three levels. detection() and protonGameFolderWithoutSetups() run the whole init() on a
// temporary home, the tests of roots, libraries and hints mostly ask SteamGameFolder directly, and
// libraryPaths() feeds bytes to the reader with no folders at all. Each test that needs a home
// builds its own, so no state passes from one row to the next.
class TestSteamGameFolder : public QObject {
    Q_OBJECT
private slots:
    // Each row lays out a home: game folders holding one setup each (named after where it
    // lies), Steam roots, a libraryfolders.vdf whose "@" stands for the home's path, and
    // maybe a saved setup_path. The setup found tells which folder won.
    void detection_data()
    {
        // The values in a row must follow the order of these columns, and detection() fetches them
        // by these names and types.
        QTest::addColumn<QStringList>("gameFolders"); // relative to the home
        // Folders made without a setup, mostly a Steam root that has to exist but must not hold
        // the game itself.
        QTest::addColumn<QStringList>("emptyFolders");
        // Empty for no file at all, which differs from a file with nothing useful in it.
        QTest::addColumn<QString>("vdfAt");     // the root whose libraryfolders.vdf is written
        QTest::addColumn<QByteArray>("vdf");    // "@" is the home's path
        // Names the Setups folder itself, while the expected column names the game folder above
        // it.
        QTest::addColumn<QString>("savedPath"); // relative; "" for none
        // Empty means that init() has to report failure.
        QTest::addColumn<QString>("expected");  // the game folder whose setup is found; ""

        const QString documents = QStringLiteral("Documents/Assetto Corsa Competizione");
        const QString inRoot = kRoot + QStringLiteral("/") + kPrefixGame;
        // This library and the next lie outside the Steam roots, so only a libraryfolders.vdf can
        // lead to them.
        const QString inSecond = QStringLiteral("games/SteamLibrary/") + kPrefixGame;
        const QString inThird = QStringLiteral("sdcard/") + kPrefixGame;

        // Documents comes second in the list of folders to make, so the order of creation cannot
        // be what lets it win.
        QTest::newRow("native Documents wins") << QStringList{inRoot, documents} << QStringList{}
                                               << "" << QByteArray() << "" << documents;
        QTest::newRow("default Steam root")
            << QStringList{inRoot} << QStringList{} << QStringLiteral("") << QByteArray()
            << QStringLiteral("") << inRoot;
        // Here ~/.steam/steam is a real folder; linkedRootsCountOnce() covers it as a link.
        QTest::newRow("~/.steam/steam")
            << QStringList{kDotSteam + QStringLiteral("/") + kPrefixGame} << QStringList{}
            << QStringLiteral("") << QByteArray() << QStringLiteral("")
            << kDotSteam + QStringLiteral("/") + kPrefixGame;
        QTest::newRow("Flatpak root")
            << QStringList{kFlatpak + QStringLiteral("/") + kPrefixGame} << QStringList{}
            << QStringLiteral("") << QByteArray() << QStringLiteral("")
            << kFlatpak + QStringLiteral("/") + kPrefixGame;
        // The root exists without the game and lists itself first, so the search has to go on to
        // the second entry.
        QTest::newRow("second library in libraryfolders.vdf")
            << QStringList{inSecond} << QStringList{kRoot} << kRoot
            << libraryFolders(
                   {QStringLiteral("@/.local/share/Steam"), QStringLiteral("@/games/SteamLibrary")})
            << QStringLiteral("") << inSecond;
        // In the old form the numbered key holds the path directly instead of a block. The key
        // that is no number has to be passed over, and the root key is spelled with capitals.
        QTest::newRow("old libraryfolders.vdf form")
            << QStringList{inSecond} << QStringList{kRoot} << kRoot
            << QByteArray("\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1\"\n"
                          "\t\"1\"\t\t\"@/games/SteamLibrary\"\n}\n")
            << QStringLiteral("") << inSecond;
        // The first library exists, with a steamapps folder but no game. Being there must not end
        // the search.
        QTest::newRow("two libraries, only the second has the game")
            << QStringList{inThird}
            << QStringList{kRoot, QStringLiteral("games/SteamLibrary/steamapps")} << kRoot
            << libraryFolders({QStringLiteral("@/games/SteamLibrary"), QStringLiteral("@/sdcard")})
            << QStringLiteral("") << inThird;
        // The folders are made in the reverse of the file's order, and the file's order decides.
        QTest::newRow("two libraries with the game, the first listed wins")
            << QStringList{inThird, inSecond} << QStringList{kRoot} << kRoot
            << libraryFolders({QStringLiteral("@/games/SteamLibrary"), QStringLiteral("@/sdcard")})
            << QStringLiteral("") << inSecond;
        // Both places hold the game, and the file is well formed, so the result shows that a root
        // is tried before its libraries.
        QTest::newRow("a root before the libraries it lists")
            << QStringList{inSecond, inRoot} << QStringList{} << kRoot
            << libraryFolders({QStringLiteral("@/games/SteamLibrary")}) << QStringLiteral("")
            << inRoot;
        QTest::newRow("Flatpak root's libraryfolders.vdf")
            << QStringList{inSecond} << QStringList{kFlatpak} << kFlatpak
            << libraryFolders({QStringLiteral("@/games/SteamLibrary")}) << QStringLiteral("")
            << inSecond;
        // Same folders as in the rows above, but nothing names the second library, so its game
        // stays unfound.
        QTest::newRow("missing libraryfolders.vdf")
            << QStringList{inSecond} << QStringList{kRoot} << "" << QByteArray() << ""
            << "";
        // Unlike the row before, not even a root exists.
        QTest::newRow("no Steam at all") << QStringList{inSecond} << QStringList{} << ""
                                         << QByteArray() << "" << QStringLiteral("");

        // Hostile or broken files name no library; the roots themselves are still searched.
        const QByteArray good = libraryFolders({QStringLiteral("@/games/SteamLibrary")});
        // Dropping the last two bytes leaves the library's own block whole and only the root block
        // open. The library is still not used: a broken file is refused as a whole, not read up to
        // the break.
        QTest::newRow("unbalanced: block never closes")
            << QStringList{inSecond} << QStringList{kRoot} << kRoot << good.chopped(2) << ""
            << "";
        // The fault comes after a complete root block, so the reader must check the rest of the
        // text before it hands out any path.
        QTest::newRow("unbalanced: one brace too many")
            << QStringList{inSecond} << QStringList{kRoot} << kRoot << good + "}\n"
            << ""
            << "";
        // A refused file costs only the libraries it names; the root it lies in is searched all
        // the same.
        QTest::newRow("unbalanced, game in the root still found")
            << QStringList{inSecond, inRoot} << QStringList{} << kRoot << good.chopped(2) << ""
            << inRoot;
        // The three steps up lead from Steam to share, to .local and to the home, so the path ends
        // at games/SteamLibrary, where the game does lie. It is the dot steps that rule it out,
        // not a missing folder.
        QTest::newRow("path escaping with ..")
            << QStringList{inSecond} << QStringList{kRoot} << kRoot
            << libraryFolders({QStringLiteral("@/.local/share/Steam/../../../games/SteamLibrary")})
            << QStringLiteral("") << QStringLiteral("");
        QTest::newRow("relative path") << QStringList{inSecond} << QStringList{kRoot} << kRoot
                                       << libraryFolders({QStringLiteral("games/SteamLibrary")})
                                       << QStringLiteral("") << QStringLiteral("");
        // The first entry is good and holds the game, yet it is lost too: an overlong text refuses
        // the whole file, not just its own entry.
        QTest::newRow("huge value") << QStringList{inSecond} << QStringList{kRoot} << kRoot
                                    << libraryFolders({QStringLiteral("@/games/SteamLibrary"),
                                                       QStringLiteral("/") + QString(100000, u'x')})
                                    << QStringLiteral("") << QStringLiteral("");
        // The filler is a comment, which the reader otherwise accepts, so size is the only fault.
        // The filler alone is kMaxBytes long, which puts the file over the limit.
        QTest::newRow("huge file") << QStringList{inSecond} << QStringList{kRoot} << kRoot
                                   << good + "// " + QByteArray(Vdf::kMaxBytes, 'x') + "\n"
                                   << ""
                                   << "";
        // Opens 100000 blocks and closes none. The reader has to give up at its depth limit
        // instead of following them all down.
        QTest::newRow("deep nesting")
            << QStringList{inSecond} << QStringList{kRoot} << kRoot
            << QByteArray("\"libraryfolders\" ") + QByteArray("{ \"k\" ").repeated(100000) << ""
            << "";
        // Works on a copy, since replace() changes the array in place and the last row still needs
        // the good text. The literal is split because "a" is a hex digit: joined, the escape
        // before it would swallow it. The bytes FF and FE never occur in valid UTF-8.
        QTest::newRow("not UTF-8") << QStringList{inSecond} << QStringList{kRoot} << kRoot
                                   << QByteArray(good).replace("Steam", "St\xff\xfe"
                                                                        "am")
                                   << "" << QStringLiteral("");

        // Every other place that could win, Documents, a root and a listed library, holds the game
        // as well.
        QTest::newRow("saved setup_path wins over all")
            << QStringList{QStringLiteral("elsewhere/ACC"), documents, inRoot, inSecond}
            << QStringList{} << kRoot << good << QStringLiteral("elsewhere/ACC/Setups")
            << QStringLiteral("elsewhere/ACC");
    }
    void detection()
    {
        QFETCH(QStringList, gameFolders);
        QFETCH(QStringList, emptyFolders);
        QFETCH(QString, vdfAt);
        QFETCH(QByteArray, vdf);
        QFETCH(QString, savedPath);
        QFETCH(QString, expected);

        TempHome home;
        // Documents exists in every row, so it is the game's folder in it that counts, not
        // Documents itself.
        QDir().mkpath(home.documents());
        for (const QString &folder : gameFolders)
            writeSetup(home, folder, setupNameFor(folder));
        for (const QString &folder : emptyFolders)
            QDir().mkpath(home.path() + QStringLiteral("/") + folder);
        // The home's path is known only now, which is why the rows carry "@" in its place.
        if (!vdfAt.isEmpty())
            home.writeFile(vdfAt + QStringLiteral("/") + kVdf,
                           QByteArray(vdf).replace('@', home.path().toUtf8()));
        // Has to be stored before init() runs, as that is where the saved folder is taken up.
        if (!savedPath.isEmpty())
            home.settings().updateSetting(QStringLiteral("setup_path"),
                                          home.path() + QStringLiteral("/") + savedPath);

        // Starts after the home is laid out, so the lines checked below come from init().
        LogCapture log;
        const bool found = await(home.local().init());
        QCOMPARE(found, !expected.isEmpty());
        // With no folder found there is nothing for the checks further down to look at, so the row
        // ends here.
        if (expected.isEmpty()) {
            QVERIFY(
                log.has(QStringLiteral("Could not detect ACC Setups folder, cannot load setups")));
            QVERIFY(!home.local().setupsFolderFound());
            return;
        }
        const QString expectedSetups = QDir::toNativeSeparators(
            home.path() + QStringLiteral("/") + expected + QStringLiteral("/Setups"));
        // Leaves open what follows "Setups", such as a closing separator. The MoTeC path is
        // compared whole, with its separator at the end.
        QVERIFY(home.local().setupsFolder()->startsWith(expectedSetups));
        QCOMPARE(*home.local().motecFolder(),
                 QDir::toNativeSeparators(home.path() + QStringLiteral("/") + expected +
                                          QStringLiteral("/MoTeC")) +
                     QDir::separator());
        // Several rows put a setup in more than one game folder. Exactly one here means that the
        // folders are not merged, and its name tells which was taken.
        const auto setups = home.local().localSetups();
        QCOMPARE(setups.size(), 1);
        QCOMPARE(setups.first()->name, setupNameFor(expected));

        const auto protonLines =
            log.startingWith(QStringLiteral("Found the game's folder in Steam's Proton"));
        // The Proton line belongs only to a folder found by searching. A game folder under
        // Documents or a saved path must log none, which the count of 0 checks.
        const bool viaProton =
            expected.contains(QStringLiteral("compatdata")) && savedPath.isEmpty();
        QCOMPARE(protonLines.size(), viaProton ? 1 : 0);
        if (viaProton) {
            QCOMPARE(protonLines.first(),
                     QStringLiteral("Found the game's folder in Steam's Proton prefix - ") +
                         QDir::toNativeSeparators(home.path() + QStringLiteral("/") + expected));
            // Settled and saved as for a Documents folder: the next start takes it.
            QCOMPARE(home.settings().getSetting(QStringLiteral("setup_path")).value.toString(),
                     *home.local().setupsFolder());
            // The log is cleared after the restart, so the lines that follow belong to the second
            // init() alone. It must take the saved path and not search Steam again.
            home.restart();
            log.clear();
            QVERIFY(await(home.local().init()));
            QVERIFY(log.startingWith(QStringLiteral("Found the game's folder")).isEmpty());
            QVERIFY(log.startingWith(QStringLiteral("Using saved ACC Setups folder")).size() == 1);
        }
    }

    // A Setups folder is created in a prefix's game folder that has none, as in Documents.
    void protonGameFolderWithoutSetups()
    {
        TempHome home;
        // Making MoTeC makes the game folder above it too, which leaves Setups as the one thing
        // lacking.
        QDir().mkpath(home.path() + QStringLiteral("/") + kRoot + QStringLiteral("/") +
                      kPrefixGame + QStringLiteral("/MoTeC"));
        QVERIFY(await(home.local().init()));
        QVERIFY(QFileInfo(home.path() + QStringLiteral("/") + kRoot + QStringLiteral("/") +
                          kPrefixGame + QStringLiteral("/Setups"))
                    .isDir());
        // The new folder is empty, and init() still counts as a success: finding the folder does
        // not depend on finding setups.
        QVERIFY(home.local().localSetups().isEmpty());
    }

    // Steam's usual links: ~/.steam/steam points at ~/.local/share/Steam, and a library
    // that lists itself, by its own path and through the link; each is searched once, and
    // a link loop ends.
    void linkedRootsCountOnce()
    {
        TempHome home;
        QDir().mkpath(home.path() + QStringLiteral("/") + kRoot + QStringLiteral("/steamapps"));
        QDir().mkpath(home.path() + QStringLiteral("/.steam"));
        // The first argument is the target and the second the link's own name, so ~/.steam/steam
        // leads to the real folder made above.
        QVERIFY(QFile::link(home.path() + QStringLiteral("/") + kRoot,
                            home.path() + QStringLiteral("/") + kDotSteam));
        // The two links point at each other. This one is made while its target does not exist yet,
        // which a symbolic link allows; following either never reaches a folder.
        QVERIFY(QFile::link(home.path() + QStringLiteral("/loop-b"),
                            home.path() + QStringLiteral("/loop-a")));
        QVERIFY(QFile::link(home.path() + QStringLiteral("/loop-a"),
                            home.path() + QStringLiteral("/loop-b")));
        home.writeFile(kRoot + QStringLiteral("/") + kVdf,
                       libraryFolders({home.path() + QStringLiteral("/") + kRoot,
                                       home.path() + QStringLiteral("/") + kDotSteam,
                                       home.path() + QStringLiteral("/loop-a")}));
        // Of two names for one folder the first searched is kept, as the link's own path and not
        // the one it resolves to.
        QCOMPARE(SteamGameFolder::steamRoots(home.path()),
                 QStringList({home.path() + QStringLiteral("/") + kDotSteam}));
        // The root itself counts as a library. The first two entries are that same folder again
        // and the third is the loop, so none of them adds to the list.
        QCOMPARE(SteamGameFolder::libraries(home.path()),
                 QStringList({home.path() + QStringLiteral("/") + kDotSteam}));
    }

    // The settings' hint names the Setups folder where a Proton install keeps it: in the
    // first Steam root there is, written from "~".
    void setupsHint_data()
    {
        // The folders to make, and then the one the hint has to name.
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QString>("root");
        // With no root to go by, the hint falls back to ~/.steam/steam.
        QTest::newRow("no Steam yet") << QStringList() << kDotSteam;
        QTest::newRow("~/.local/share/Steam") << QStringList({kRoot}) << kRoot;
        QTest::newRow("Flatpak") << QStringList({kFlatpak}) << kFlatpak;
        // Flatpak's root is made first but named second: the fixed search order decides.
        QTest::newRow("~/.steam/steam first") << QStringList({kFlatpak, kDotSteam}) << kDotSteam;
    }
    void setupsHint()
    {
        QFETCH(QStringList, roots);
        QFETCH(QString, root);
        TempHome home;
        for (const QString &r : roots)
            QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/") + r));
        // The "~" is literal text for the user to read, so the home's real path must not show up
        // in it.
        QCOMPARE(SteamGameFolder::setupsHint(home.path()), QStringLiteral("~/") + root +
                                                               QStringLiteral("/") + kPrefixGame +
                                                               QStringLiteral("/Setups"));
#if defined(Q_OS_LINUX)
        // The settings name it, not a Windows path.
        const QString hint = home.settings().getSetting(QStringLiteral("setup_path")).description;
        // Checks from the prefix onwards only, so it holds for whichever root the description
        // names. The closing quote shows that the path ends at Setups.
        QVERIFY2(
            hint.contains(QStringLiteral("/pfx/drive_c/users/steamuser/Documents/Assetto Corsa "
                                         "Competizione/Setups'")),
            qPrintable(hint));
        QVERIFY(!hint.contains(QStringLiteral("C:\\")));
#endif
    }

    // A libraryfolders.vdf that is no file (a device, a pipe) is never read.
    void vdfThatIsNoFile()
    {
        TempHome home;
        QDir().mkpath(home.path() + QStringLiteral("/") + kRoot + QStringLiteral("/steamapps"));
        // The device yields zero bytes without end, so reading it to its end would never return.
        // The link carries the name the search looks for.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), home.path() + QStringLiteral("/") + kRoot +
                                                             QStringLiteral("/") + kVdf));
        // The root stays in the list even though its file gives nothing.
        QCOMPARE(SteamGameFolder::libraries(home.path()),
                 QStringList({home.path() + QStringLiteral("/") + kRoot}));
    }

    // The reader itself: what a libraryfolders.vdf names, form by form.
    void libraryPaths_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("current form")
            << libraryFolders({QStringLiteral("/a"), QStringLiteral("/run/media/deck/sd")})
            << QStringList{QStringLiteral("/a"), QStringLiteral("/run/media/deck/sd")};
        // The byte order mark is allowed at the start, and comments both before the root key and
        // after a block. "Path" and the root key in capitals match regardless of case.
        QTest::newRow("comments, CRLF, BOM, any key case")
            << QByteArray("\xEF\xBB\xBF// made by Steam\r\n\"LIBRARYFOLDERS\"\r\n{\r\n"
                          "\"0\" { \"Path\" \"/a\" } // the first\r\n}\r\n")
            << QStringList{QStringLiteral("/a")};
        // Once C++ has read the literal, the text still holds a backslash before each quote and a
        // doubled backslash. The reader turns these into plain quotes and one backslash.
        QTest::newRow("escapes") << QByteArray("\"libraryfolders\" { \"0\" { \"path\" "
                                               "\"/games/\\\"quoted\\\" \\\\ lib\" } }")
                                 << QStringList{QStringLiteral("/games/\"quoted\" \\ lib")};
        QTest::newRow("names with spaces and UTF-8")
            << libraryFolders({QStringLiteral("/media/Jörg/Steam Games")})
            << QStringList{QStringLiteral("/media/Jörg/Steam Games")};
        // Three entries drop out for different reasons: a key that is no number, a block with no
        // path, and a path that is a block instead of text. None of them spoils the file, so "2"
        // still counts.
        QTest::newRow("unnumbered keys and blocks without a path are passed over")
            << QByteArray("\"libraryfolders\" { \"contentstatsid\" \"-123\" \"0\" { \"label\" "
                          "\"x\" } \"1\" { \"path\" { } } \"2\" { \"path\" \"/b\" } }")
            << QStringList{QStringLiteral("/b")};
        QTest::newRow("the same path twice")
            << libraryFolders({QStringLiteral("/a"), QStringLiteral("/a")})
            << QStringList{QStringLiteral("/a")};
        // The doubled backslash in the literal leaves backslash and t in the text, which the
        // reader turns into a tab. Unlike a broken file, a refused path costs only its own entry,
        // so "/c" remains.
        QTest::newRow("dot steps and control characters refused")
            << libraryFolders({QStringLiteral("/a/./b"), QStringLiteral("/a/.."),
                               QStringLiteral("/a\\tb"), QStringLiteral("/c")})
            << QStringList{QStringLiteral("/c")};
        QTest::newRow("another root key")
            << QByteArray("\"config\" { \"0\" { \"path\" \"/a\" } }") << QStringList{};
        QTest::newRow("unknown escape")
            << QByteArray("\"libraryfolders\" { \"0\" \"/a\\q\" }") << QStringList{};
        // The open quote takes in the closing brace and runs to the end of the text.
        QTest::newRow("no closing quote")
            << QByteArray("\"libraryfolders\" { \"0\" \"/a }") << QStringList{};
        QTest::newRow("unquoted text")
            << QByteArray("libraryfolders { 0 { path /a } }") << QStringList{};
        // One slash does not begin a comment; it takes two.
        QTest::newRow("lone slash")
            << QByteArray("\"libraryfolders\" / { \"0\" \"/a\" }") << QStringList{};
        // The first block is complete and names a path, but a second root key refuses the whole
        // text.
        QTest::newRow("text after the root") << QByteArray("\"libraryfolders\" { \"0\" \"/a\" } "
                                                           "\"more\" { }")
                                             << QStringList{};
        QTest::newRow("closing brace first")
            << QByteArray("} \"libraryfolders\" { }") << QStringList{};
        // The closing brace stands where the value of "0" should be.
        QTest::newRow("key without value")
            << QByteArray("\"libraryfolders\" { \"0\" }") << QStringList{};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        // The root block counts as the first level, so kMaxDepth - 1 more blocks reach the limit
        // exactly, and kMaxDepth braces close them all. With a limit of 4 that would be 1 + 3
        // levels.
        QTest::newRow("nesting at the limit")
            << QByteArray("\"libraryfolders\" { \"0\" \"/a\" ") +
                   QByteArray("\"k\" { ").repeated(Vdf::kMaxDepth - 1) +
                   QByteArray("} ").repeated(Vdf::kMaxDepth)
            << QStringList{QStringLiteral("/a")};
        // One block more than above, closed properly, so depth is the only fault. "/a" comes
        // before the nesting and is lost with the rest.
        QTest::newRow("nesting past the limit")
            << QByteArray("\"libraryfolders\" { \"0\" \"/a\" ") +
                   QByteArray("\"k\" { ").repeated(Vdf::kMaxDepth) +
                   QByteArray("} ").repeated(Vdf::kMaxDepth + 1)
            << QStringList{};
        // The path and kMaxEntries further pairs make at least one entry too many, in a text that
        // is otherwise sound.
        QTest::newRow("too many entries")
            << QByteArray("\"libraryfolders\" { \"0\" \"/a\" ") +
                   QByteArray("\"k\" \"v\" ").repeated(Vdf::kMaxEntries) + "}"
            << QStringList{};
        // The slash and kMaxTextBytes - 1 letters, at one byte each, come to exactly
        // kMaxTextBytes. The next row adds one letter and goes over.
        QTest::newRow("text at the length limit")
            << libraryFolders({QStringLiteral("/") + QString(Vdf::kMaxTextBytes - 1, u'a')})
            << QStringList{QStringLiteral("/") + QString(Vdf::kMaxTextBytes - 1, u'a')};
        QTest::newRow("text past the length limit")
            << libraryFolders({QStringLiteral("/") + QString(Vdf::kMaxTextBytes, u'a')})
            << QStringList{};
    }
    void libraryPaths()
    {
        QFETCH(QByteArray, text);
        // Compares the result with the current row's "paths" column, order included.
        QTEST(Vdf::libraryPaths(text), "paths");
    }
};

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestSteamGameFolder)
#include "test_steam_game_folder.moc"
