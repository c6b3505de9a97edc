// Importing a setup file dropped onto the window: reading it as a setup, and copying it into
// the Setups folder below a car and a track folder without ever replacing a file there.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class SetupImport {
public:
    // A dropped file that reads as a setup.
    struct Dropped {
        QString path;     // where it was dropped from
        QString fileName; // the last part of its path
        QString car;      // its "carName"
        QByteArray bytes; // its content as read
    };

    // What reading a dropped file gave: the setup, or why it is not one.
    struct Read {
        std::optional<Dropped> setup;
        QString problem;
    };

    enum class Outcome {
        Copied,    // the file is there now
        NameTaken, // a file of that name is there already; nothing was written
        Unsafe,    // the car, track or file name is not a plain name; nothing was written
        Failed,    // no Setups folder, or the folder or the file could not be written
    };

    // Reads `path` as a setup file: at most LocalManager::kMaxSetupBytes of UTF-8 text, one
    // complete JSON object with a text "carName" that is a plain folder name.
    static Read read(const QString &path);

    // Writes the dropped file as <setupsFolder>/<car>/<track>/<fileName>, creating the car
    // and track folders when they are missing; `target` receives the path written (or the
    // one that was taken). Never replaces anything at that name, and the name never holds a
    // part of the file: it is written whole and synced under a hidden name beside it, then
    // moved to its name only if that is still free. Partial files that a crash left there
    // are removed at a later import into the same folder.
    static Outcome copyInto(const QString &setupsFolder, const Dropped &setup, const QString &track,
                            QString *target = nullptr);
};
