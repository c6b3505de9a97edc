// The local setup library: finds the game's folders, scans the setup files, keeps the
// MoTeC watch with the list of logs and the user's uploads, and installs and uninstalls
// setup files. Holds the last scan and the logs; says when either changed.
#pragma once

#include "domain/motec_log.h"
#include "domain/setup.h"
#include "general/json_value.h"
#include "logic/lap_summary_cache.h"
#include "logic/setup_scan.h"
#include "logic/setup_trash.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AccessHandler;
class AppContext;
class CatalogueIcons;
class QTimer;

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

class LocalManager : public QObject {
    Q_OBJECT
public:
    LocalManager(AppContext &context, AccessHandler &access, CatalogueIcons &icons);
    ~LocalManager() override;

    // Settles the Setups and MoTeC folders, starts the watch, scans (while the watch's first
    // tick waits on the service; the tick's results and log lines land first). Within a
    // load, the pictures of the scanned cars are asked ahead once the scan ends. False when
    // no Setups folder could be settled.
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
    SetupList localSetups() const;
    // The same, absent until the first scan has completed.
    const std::shared_ptr<SetupList> &scannedSetups() const { return scannedSetups_; }
    // The next scan reads every file again, as the first one did.
    void forgetScanMemo() { scanMemo_.reset(); }
    // What the last landed scan read; replaced, the next scan compares with that instead
    // (a test stands in for a file system with a coarse clock).
    const std::shared_ptr<const ScanMemo> &scanMemo() const { return scanMemo_; }
    void replaceScanMemo(std::shared_ptr<const ScanMemo> memo) { scanMemo_ = std::move(memo); }

    // The settled Setups folder (absent until one is found or chosen) and the MoTeC folder.
    const std::optional<QString> &setupsFolder() const { return setupsFolder_; }
    const std::optional<QString> &motecFolder() const { return motecFolder_; }
    // Whether a Setups folder was found or taken from the settings in this run.
    bool setupsFolderFound() const { return setupsFolderFound_; }
    // Takes `folder` as the Setups folder until the next init() settles one.
    void setSetupsFolder(const QString &folder);
    // Puts a scan's list in place as a landing scan would (a prepared library).
    void setScannedSetups(std::shared_ptr<SetupList> setups);

    // The logs of the MoTeC folder, newest first: one list object for the whole run,
    // refilled by each rescan.
    const std::shared_ptr<MotecLogList> &motecLogs() const { return motecLogs_; }
    // The lap figures of the logs, kept while their files stay as they were.
    LapSummaryCache &lapSummaries() { return lapSummaries_; }
    // The user's uploads as the service last listed them; absent: fetched at the next tick.
    const std::optional<JsonArray> &motecOnlineCache() const { return motecOnlineCache_; }
    void setMotecOnlineCache(std::optional<JsonArray> uploads);
    // The service took the upload of the log named `logName` with the setup `setupId`: the
    // log counts as uploaded from now on, as if the service had listed it.
    void markSent(const QString &logName, const QString &setupId);
    // Forgets the uploads of the session that ended.
    void forgetUploads();
    // Stops the watch for good (the program ends).
    void stopWatch();
    bool isWatching() const;
    // The watch's timer once started, else null.
    const QTimer *watchTimer() const { return timer_; }

    // Files larger than this are not setups the game wrote; the scan passes them over.
    static constexpr qint64 kMaxSetupBytes = SetupScan::kMaxSetupBytes;

signals:
    // A scan of the Setups folder has landed: localSetups() is a new list.
    void setupsScanned();
    // The MoTeC logs changed: a rescan refilled the list, or a log is now marked uploaded.
    void motecLogsChanged();

private:
    // The program wrote the setup file at `path` (`record`), or took it away (null): the
    // list follows at once, and the next scan confirms it.
    void followFile(const QString &path, SetupPtr record);
    // Marks the logs the user's uploads name; true when a mark changed.
    bool markUploaded();
    void rebuildLogIndex();

    AppContext &context_;
    AccessHandler &access_;
    CatalogueIcons &icons_;
    std::optional<QString> setupsFolder_;
    bool setupsFolderFound_ = false;
    std::optional<QString> motecFolder_;
    std::shared_ptr<SetupList> scannedSetups_; // absent until the first complete scan
    // Scans run on worker threads and land in the order they started: a scan that ends
    // after a later one has landed leaves that later list in place.
    quint64 scansStarted_ = 0;
    quint64 scanLanded_ = 0; // the number of the scan whose list scannedSetups_ is
    // What that scan read, so that the next one reads only what changed.
    std::shared_ptr<const ScanMemo> scanMemo_;

    QTimer *timer_ = nullptr; // started once, runs until the program ends
    std::shared_ptr<MotecLogList> motecLogs_ = std::make_shared<MotecLogList>();
    QStringList _motecFiles;                 // the log files counted at the last rescan
    QHash<QString, MotecLogPtr> _logsByName; // the first log of each name, in list order
    std::optional<JsonArray> motecOnlineCache_;
    LapSummaryCache lapSummaries_;
};
