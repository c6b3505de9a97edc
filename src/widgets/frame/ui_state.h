// What the widgets of one window are handed: the program's state (the objects that hold
// what it knows and say when it changed), the image cache, the taps on setup tiles, how the
// program ends and how it opens addresses in the browser. The application root owns it;
// tests make one per case.
#pragma once

#include "widgets/controls/image_cache.h"

#include <functional>
#include <memory>

class AccessHandler;
class AppState;
class CatalogueIcons;
class DataHandler;
class FriendsHandler;
class LocalManager;
class NetworkGateway;
class QUrl;
class QWidget;
class SettingsHandler;
class SetupActions;

class UiState {
public:
    explicit UiState(AppState &app);
    ~UiState();
    UiState(const UiState &) = delete;
    UiState &operator=(const UiState &) = delete;

    AppState &app() { return app_; }
    DataHandler &catalogue();
    AccessHandler &access();
    FriendsHandler &friends();
    LocalManager &local();
    CatalogueIcons &icons();
    SettingsHandler &settings();
    NetworkGateway &gateway();

    ImageCache &images() { return *images_; }
    // The taps on the tiles of setup cards, shared by every page of the window.
    SetupActions &actions() { return *actions_; }

    // Ends the program with an exit status. By default the event loop quits with it;
    // tests put a recorder here.
    std::function<void(int status)> exit;

    // Asks the system's web browser to open an address; true when the browser was asked.
    // Tests put a recorder here.
    std::function<bool(const QUrl &url)> openUrl;

    // Opens the settings dialog over the page of `context`; `onDispose` runs once it has
    // closed. The program puts SettingsDialog::show here; empty: nothing opens.
    std::function<void(QWidget *context, std::function<void()> onDispose)> showSettings;

private:
    AppState &app_;
    std::unique_ptr<ImageCache> images_;
    std::unique_ptr<SetupActions> actions_;
};
