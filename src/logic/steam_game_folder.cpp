/*
 * Finds the game's folder on Linux by walking from the home folder to Steam's roots, from each
 * root's library list to further libraries, and from each library to the game's Proton prefix. The
 * first prefix that holds the folder wins, so the order of roots and libraries decides the result.
 * Nothing is kept between calls; each one looks at the disk again.
 */
#include "steam_game_folder.h"

#include "general/debug_log.h"
#include "logic/vdf_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SteamGameFolder {

namespace {

const QString kGameFolder = QStringLiteral("Assetto Corsa Competizione");

// The same folder reached by two paths (a link) is searched once.
QString identity(const QString &folder)
{
    // The canonical path is empty when the folder does not exist; the cleaned text then stands in,
    // so that two missing folders do not compare equal.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

// The bytes of a regular file of at most Vdf::kMaxBytes; nothing for anything else (a
// device, a pipe, a folder, a larger file), so that reading never blocks or runs long.
std::optional<QByteArray> smallFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > Vdf::kMaxBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte past the limit: a file that grew after the size check, or that reports too
    // small a size, shows itself by filling it.
    QByteArray bytes = file.read(Vdf::kMaxBytes + 1);
    if (bytes.size() > Vdf::kMaxBytes)
        return std::nullopt;
    return bytes;
}

QString prefixDocuments(const QString &library)
{
    return library +
           QStringLiteral("/steamapps/compatdata/%1/pfx/drive_c/users/steamuser/Documents")
               .arg(kAppId);
}

} // namespace

QStringList steamRoots(const QString &home)
{
    QStringList roots;
    QStringList seen;
    for (const char *relative : {"/.steam/steam", "/.local/share/Steam",
                                 "/.var/app/com.valvesoftware.Steam/.local/share/Steam"}) {
        const QString root = home + QLatin1String(relative);
        if (!QFileInfo(root).isDir() || seen.contains(identity(root)))
            continue;
        seen.append(identity(root));
        roots.append(root);
    }
    return roots;
}

QStringList libraries(const QString &home)
{
    QStringList found;
    QStringList seen;
    const auto add = [&](const QString &library) {
        if (!QFileInfo(library).isDir() || seen.contains(identity(library)))
            return;
        seen.append(identity(library));
        found.append(library);
    };
    for (const QString &root : steamRoots(home)) {
        // Even when add() skips a root already found as another root's library, its own list is
        // still read below, as it may name further libraries.
        add(root);
        const auto vdf = smallFile(root + QStringLiteral("/steamapps/libraryfolders.vdf"));
        if (!vdf)
            continue;
        for (const QString &library : Vdf::libraryPaths(*vdf))
            add(library);
    }
    return found;
}

std::optional<QString> find(const QString &home)
{
#if defined(Q_OS_LINUX)
    for (const QString &library : libraries(home)) {
        const QString game = prefixDocuments(library) + QLatin1Char('/') + kGameFolder;
        if (QFileInfo(game).isDir())
            return QDir::toNativeSeparators(game);
    }
#else
    Q_UNUSED(home);
#endif
    return std::nullopt;
}

QString setupsHint(const QString &home)
{
    const QStringList roots = steamRoots(home);
    QString root = roots.isEmpty() ? home + QStringLiteral("/.steam/steam") : roots.first();
    // With home "/home/deck", the root "/home/deck/.steam/steam" becomes "~/.steam/steam". The
    // hint is built from text alone, so the Setups folder it names need not exist.
    if (root.startsWith(home + QLatin1Char('/')))
        root = QLatin1Char('~') + root.mid(home.size());
    return prefixDocuments(root) + QLatin1Char('/') + kGameFolder + QStringLiteral("/Setups");
}

std::optional<QString> detect()
{
    auto game = find(QDir::homePath());
    if (game)
        dlog(QStringLiteral("Found the game's folder in Steam's Proton prefix - %1").arg(*game));
    return game;
}

} // namespace SteamGameFolder
