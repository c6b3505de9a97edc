// The local setup library: finds the game's folders, scans the setup files, starts the
// MoTeC watch, and installs and uninstalls setup files. Holds no state of its own; the
// state is AppState::local.
#pragma once

#include "domain/setup.h"
#include "logic/setup_scan.h"
#include "logic/setup_trash.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// How an install ended; true when the file holds the setup's content.
struct InstallResult {
    bool ok = false;
    // The file held this content already; nothing was written.
    bool unchanged = false;
    // An earlier, different file of the same name, put away before the new one took its place.
    std::optional<KeptSetup> earlier;
    explicit operator bool() const { return ok; }
};

// How an uninstall ended; true when the file left the Setups folder.
struct UninstallResult {
    bool ok = false;
    // Where the file went, for putting it back.
    std::optional<KeptSetup> kept;
    explicit operator bool() const { return ok; }
};

class LocalManager {
public:
    // Settles the Setups and MoTeC folders, starts the watch, scans. False when no Setups
    // folder could be settled.
    QCoro::Task<bool> init();

    // Writes the setup's content as <Setups>/<car>/<track>/<name>, whole or not at all. An
    // earlier file of that name with other content goes to the trash first; one with the
    // same content is left alone. Not ok (with a log line) when nothing was written: no
    // Setups folder, an unsafe or unknown name, a write error.
    QCoro::Task<InstallResult> installSetup(const Setup &setup);

    // Moves the file of the first local setup equal to this one to the trash (or, with no
    // trash, into the program's own folder), then rescans. Not ok when the file stayed.
    QCoro::Task<UninstallResult> uninstall(const Setup &setup);

    // Puts an uninstalled file back where it was, then rescans. False (with a log line)
    // when it could not go back.
    QCoro::Task<bool> undoUninstall(const KeptSetup &kept);

    // One tick of the MoTeC watch: rescans the MoTeC folder when its number of logs
    // changed, then marks the logs the user has uploaded.
    QCoro::Task<void> updateMotec();
    // Fetches the list of the user's uploaded logs.
    QCoro::Task<void> _loadMotecOnlineCache();

    // The last complete scan, or an empty list before the first one.
    static SetupList localSetups();

    // Files larger than this are not setups the game wrote; the scan passes them over.
    static constexpr qint64 kMaxSetupBytes = SetupScan::kMaxSetupBytes;

private:
    static void markUploaded();
};
