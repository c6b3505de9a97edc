// The program's process-wide state, one plain struct per subsystem, owned by one object.
// main() creates it; every test case creates a fresh one.
#pragma once

#include "domain/setup.h"
#include "logic/settings_handler.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

// The game's folders and the last scan of the Setups folder.
struct LocalState {
    std::optional<QString> setupsFolder;
    bool setupsFolderFound = false;
    std::optional<QString> motecFolder;
    std::shared_ptr<SetupList> scannedSetups; // absent until the first complete scan
    QList<std::function<void()>> updateFunctions;
};

// The once-a-second watch over the MoTeC folder.
struct MotecState {
    std::unique_ptr<QTimer> timer;  // started once, runs until the program ends
    quint64 ticks = 0;              // watch ticks run so far
    bool onlineCacheLoaded = false; // false: the uploaded-log list is fetched at the next tick
};

struct AppConfig {
    SettingsLocation settings; // where the six settings live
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

    // The default locations of the installed program.
    static AppConfig defaultConfig();

    SettingsHandler &settings();

    LocalState local;
    MotecState motec;

private:
    AppConfig config_;
    std::unique_ptr<SettingsHandler> settings_;
    AppState *previous_ = nullptr;
};
