// What a folder holds when taken as the game's Setups folder, by the rules of the library
// scan: car folders (names without "."), their track folders, the setup files in those.
// Told to the user right after a folder was chosen, so that a wrong choice shows at once.
#pragma once

#include <QString>

struct SetupsFolderCount {
    int carFolders = 0;
    int setups = 0;

    static SetupsFolderCount of(const QString &folder);
    // "42 car folders, 1,204 setups", or what belongs there when no car folder is.
    QString summary() const;
};
