// The game's folder inside a Proton prefix, where Linux and the Steam Deck keep it: Steam
// runs the game in a Windows prefix of its own, so the game's Documents folder is
//   <library>/steamapps/compatdata/805550/pfx/drive_c/users/steamuser/Documents
// in one of Steam's libraries. The libraries are Steam's roots below the home folder and
// those that each root's steamapps/libraryfolders.vdf names.
//
// This is the one place of that search; on other systems it finds nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace SteamGameFolder {

// Steam's app id of the game.
inline constexpr int kAppId = 805550;

// The Steam roots below `home` that exist, in the order they are searched: ~/.steam/steam,
// ~/.local/share/Steam and the Flatpak one, each once (a root that is a link to another
// counts once).
QStringList steamRoots(const QString &home);

// Every library to search, in order: each root, followed by the libraries its
// libraryfolders.vdf names; each once.
QStringList libraries(const QString &home);

// The game's folder ("Assetto Corsa Competizione", in the prefix's Documents folder) of the
// first library whose prefix holds one; nothing elsewhere and on systems without Proton.
std::optional<QString> find(const QString &home);

// Where the Setups folder is looked for under Proton, for a hint: the prefix's Setups folder
// in the first Steam root below `home` (~/.steam/steam when there is none), with `home`
// written as "~".
QString setupsHint(const QString &home);

// find() below the user's home folder, with a log line naming where the folder was found.
std::optional<QString> detect();

} // namespace SteamGameFolder
