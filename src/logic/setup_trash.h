// Setup files never simply vanish: a file that leaves the Setups folder (an uninstall, or an
// earlier file that an install replaces) goes to the system's trash, or where there is none,
// into the program's own folder "Uninstalled setups/{car}/{track}/". Both can be put back.
#pragma once

#include <QString>
#include <optional>

// Where a setup file went, so that it can be put back.
struct KeptSetup {
    QString original;     // where the file was (or still is, for a copy)
    QString keptAt;       // where the kept file is now
    bool inTrash = false; // the system's trash; else the program's own folder
};

namespace SetupTrash {

// The program's own folder for setups that could not go to the trash.
QString keptFolder();

// Moves the file at `path` (<Setups>/<car>/<track>/<name>) to the trash, else into the
// kept folder. Empty, with `error` set, when the file stayed where it was.
std::optional<KeptSetup> putAway(const QString &path, QString *error);

// Leaves the file at `path` in place and puts a whole copy of it away as putAway() does.
std::optional<KeptSetup> keepCopy(const QString &path, QString *error);

// Removes a copy made by keepCopy() whose original stayed after all.
void dropCopy(const KeptSetup &copy);

// Moves a kept file back to where it was. Never writes over a file that is there again.
// Empty on success, else why the file stayed where it is.
QString putBack(const KeptSetup &kept);

// Writes `bytes` as the file `target` so that at every moment `target` holds either its
// earlier content or the whole new one. The partial file lives in the program's own folder
// (or, when that lies on another volume, beside the Setups folder), never beside `target`,
// so a crash leaves nothing that the game or the scan would list. Empty on success, else why
// `target` was left unchanged.
QString replaceWhole(const QString &target, const QByteArray &bytes, const QString &setupsFolder);

} // namespace SetupTrash
