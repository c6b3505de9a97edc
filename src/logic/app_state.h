// The program's process-wide state, one plain struct per subsystem, owned by one object.
// main() creates it; every test case creates a fresh one.
#pragma once

#include "domain/friend.h"
#include "domain/motec_log.h"
#include "domain/setup.h"
#include "general/debug_log.h"
#include "general/json_value.h"
#include "general/network_gateway.h"
#include "logic/filter_entry.h"
#include "logic/settings_handler.h"
#include "logic/setup_index.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct ScanMemo;

// The game's folders and the last scan of the Setups folder.
struct LocalState {
    std::optional<QString> setupsFolder;
    bool setupsFolderFound = false;
    std::optional<QString> motecFolder;
    std::shared_ptr<SetupList> scannedSetups; // absent until the first complete scan
    // Scans run on worker threads and land in the order they started: a scan that ends
    // after a later one has landed leaves that later list in place.
    quint64 scansStarted = 0;
    quint64 scanLanded = 0; // the number of the scan whose list scannedSetups is
    // What that scan read, so that the next one reads only what changed.
    std::shared_ptr<const ScanMemo> scanMemo;
    QList<std::function<void()>> updateFunctions;
};

// The once-a-second watch over the MoTeC folder.
struct MotecState {
    std::unique_ptr<QTimer> timer; // started once, runs until the program ends
    // The logs of the folder, newest first: one list object for the whole run, emptied and
    // refilled by each rescan, so that a screen holding it sees every rescan.
    std::shared_ptr<MotecLogList> motecLogs = std::make_shared<MotecLogList>();
    QStringList _motecFiles;                 // the log files counted at the last rescan
    QHash<QString, MotecLogPtr> _logsByName; // the first log of each name, in list order
    // The user's uploads from the service; absent: fetched at the next tick.
    std::optional<JsonArray> _motecOnlineCache;
};

// The account session with the online service.
struct SessionState {
    std::optional<QString> username; // lower case; absent while logged out
    std::optional<QString> token;    // absent while logged out; empty after a failed restore
    std::optional<QDateTime> usableUntil;
    bool versionNoticeDismissed = false;
};

// The friend relations of the last load.
struct FriendsState {
    QList<Friend> friends;
    QList<Friend> friendsAccepted;
    bool friendsLoaded = false;
};

// Names in the order they were first met, with a value each.
struct OrderedNames {
    QStringList keys;
    QHash<QString, QString> values;

    bool contains(const QString &key) const { return values.contains(key); }
    QString value(const QString &key) const { return values.value(key); }
    void insert(const QString &key, const QString &value)
    {
        if (!values.contains(key))
            keys.append(key);
        values.insert(key, value);
    }
};

// The merged catalogue of local, cloud and marketplace setups, the icons and filters.
struct CatalogueState {
    std::shared_ptr<SetupList> allSetups = std::make_shared<SetupList>();
    std::shared_ptr<SetupList> cloudSetups;       // absent until a load has fetched them
    std::shared_ptr<SetupList> marketplaceSetups; // absent until a load has fetched them
    OrderedNames carnames;                        // car name -> picture name on the service
    OrderedNames tracknames;                      // track folder name -> asset name ("tracks/...")
    QList<FilterEntry> carEntries;
    QList<FilterEntry> trackEntries;
    // The running load left a setup list or a car icon unanswered, so the car list may lack
    // cars that exist: a saved preferred car is then not judged by it (nor before the
    // marketplace, whose cars the list also holds, has been loaded).
    bool carsUnanswered = false;
    // Lookups of equal setups, rebuilt when a list is replaced.
    SetupIndex localIndex;
    SetupIndex cloudIndex;
    SetupIndex marketIndex;
};

struct AppConfig {
    SettingsLocation settings; // where the six settings live
    // The online service's base address; absent: TUNESHELF_SERVICE_URL or the default.
    std::optional<QString> serviceUrl;
    // A request without any traffic for this long counts as failed.
    std::chrono::milliseconds transferTimeout = NetworkGateway::kDefaultTransferTimeout;
    // The debug log's file (empty: none) and whether its lines also go to standard error.
    QString logFile;
    bool logToStderr = true;
    // Where the service's last good replies and pictures are kept for the next run (empty:
    // nowhere, nothing is kept); the installed program keeps them in its cache location.
    QString cacheFolder;
    // The earlier log file becomes "<logFile>.1"; off where another running program may be
    // writing it.
    bool rotateLog = true;
};

class AppState {
public:
    explicit AppState(AppConfig config = {});
    ~AppState();
    AppState(const AppState &) = delete;
    AppState &operator=(const AppState &) = delete;

    // The state of the running program (the most recently created one still alive).
    static AppState &current();
    static bool exists();
    // A number that no other AppState of this process had; a task that waited checks it
    // with isCurrent() to see that the state it started with is still the one in use.
    quint64 serial() const { return serial_; }
    static bool isCurrent(quint64 serial);

    // The default locations of the installed program.
    static AppConfig defaultConfig();

    SettingsHandler &settings();
    // The one way to the network, made at first use; it takes the configured time-out.
    NetworkGateway &gateway();
    const AppConfig &config() const { return config_; }
    AppConfig &config() { return config_; }

    LocalState local;
    MotecState motec;
    SessionState session;
    FriendsState friends;
    CatalogueState catalogue;

private:
    AppConfig config_;
    DebugLog::Targets log_; // in use while this state lives
    std::unique_ptr<SettingsHandler> settings_;
    std::unique_ptr<NetworkGateway> gateway_;
    AppState *previous_ = nullptr;
    quint64 serial_;
};
