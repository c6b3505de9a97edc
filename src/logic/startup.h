// The start of the program after the login screen appears: the session restored from the
// saved token, then the loading chain that ends with My Setups.
#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class AppState;

struct StartupHooks {
    // The game's folders were not found; called without waiting, the chain goes on.
    std::function<void()> gameMissing;
    // The chain has loaded everything: replace the login screen with My Setups.
    std::function<void()> openMySetups;
    // A step ended with an error instead of an answer; the chain stops there.
    std::function<void(const QString &reason)> failed;
};

class Startup {
public:
    // Waits for the settings store when it is still loading, then restores the session
    // from the saved token. False (with the line "could not relogin") without one.
    static QCoro::Task<bool> restoreSession(AppState &app);
    // LocalManager::init, the game-missing hook when it answers no, the catalogue without
    // a second scan, the friends list (unless the catalogue loaded it meanwhile), then the
    // My Setups hook.
    static QCoro::Task<void> load(AppState &app, StartupHooks hooks);
};
