// The local setup library: finds the game's folders, scans the setup files, starts the
// MoTeC watch, and installs and uninstalls setup files. Holds no state of its own; the
// state is AppState::local.
#pragma once

#include "domain/setup.h"

#include <QString>
#include <qcoro/qcorotask.h>

class LocalManager {
public:
    // Settles the Setups and MoTeC folders, starts the watch, scans. False when no Setups
    // folder could be settled.
    QCoro::Task<bool> init();

    // Writes the setup's content as <Setups>/<car>/<track>/<name>. False (with a log line)
    // when nothing was written: no Setups folder, an unsafe or unknown name, a write error.
    QCoro::Task<bool> installSetup(const Setup &setup);

    // Deletes the file of the first local setup equal to this one, then rescans. False
    // when nothing was deleted.
    QCoro::Task<bool> uninstall(const Setup &setup);

    // One tick of the MoTeC watch: rescans the MoTeC folder when its number of logs
    // changed, then marks the logs the user has uploaded.
    QCoro::Task<void> updateMotec();
    // Fetches the list of the user's uploaded logs.
    QCoro::Task<void> _loadMotecOnlineCache();

    // The last complete scan, or an empty list before the first one.
    static SetupList localSetups();

    // Files larger than this are not setups the game wrote; the scan passes them over.
    static constexpr qint64 kMaxSetupBytes = 1024 * 1024;

private:
    static void markUploaded();
    static std::shared_ptr<SetupList> scan(const QString &setupsFolder);
};
