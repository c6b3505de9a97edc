// The game's tracks by their folder names, and the folder names that real libraries hold for
// them: other letter case, blanks or hyphens for underscores, letters with diacritics
// ("Nürburgring"), a "Park"-style suffix ("Donington Park") or the circuit's full name
// ("Spa-Francorchamps"). Maps such a variant onto the game's own name, so that lists can show
// one track once while each setup keeps the folder it lies in.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class TrackNames {
public:
    // The game's track folder names, as the game writes them (the case matters).
    static const QStringList &all();

    // The game's name of the track that `folderName` names, or none when it names no track
    // of the game (it then stands for itself).
    static std::optional<QString> canonical(const QString &folderName);

    // The name a folder is listed under: the game's name of its track, else the folder name.
    static QString groupOf(const QString &folderName);

    // The name of the shipped image of a game track ("tracks/<name>.png").
    static QString assetOf(const QString &gameName);
};
