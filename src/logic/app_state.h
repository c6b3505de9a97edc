// The program's state, owned by one object: the settings store, the one way to the network
// and the objects that hold what the program knows (the session, the friends, the local
// library with the MoTeC watch, the icons and filters, the catalogue). Each of those says
// when it changed. main() creates one; every test case creates its own.
#pragma once

#include "logic/app_context.h"

#include <QString>
#include <memory>

class AccessHandler;
class CatalogueIcons;
class DataHandler;
class FriendsHandler;
class LocalManager;

class AppState {
public:
    explicit AppState(AppConfig config = {});
    ~AppState();

    // Ends what is under way before anything is torn down: the MoTeC watch stops, the
    // exchanges end, the chains they resume stop at their next step, and the scans and
    // background work already running are waited for. Nothing starts afterwards. The
    // program calls it when its window has closed; the destructor calls it too.
    void close();
    bool closing() const { return context_.closing(); }
    AppState(const AppState &) = delete;
    AppState &operator=(const AppState &) = delete;

    // The default locations of the installed program.
    static AppConfig defaultConfig();

    // The configuration, the settings store, the gateway (see AppContext).
    AppContext &context() { return context_; }
    SettingsHandler &settings() { return context_.settings(); }
    NetworkGateway &gateway() { return context_.gateway(); }
    const AppConfig &config() const { return context_.config(); }
    AppConfig &config() { return context_.config(); }
    QString serviceBaseUrl() const { return context_.serviceBaseUrl(); }

    AccessHandler &access() { return *access_; }
    FriendsHandler &friends() { return *friends_; }
    LocalManager &local() { return *local_; }
    CatalogueIcons &icons() { return *icons_; }
    DataHandler &catalogue() { return *catalogue_; }

private:
    AppContext context_;
    // Each is made after the ones it uses.
    std::unique_ptr<AccessHandler> access_;
    std::unique_ptr<FriendsHandler> friends_;
    std::unique_ptr<CatalogueIcons> icons_;
    std::unique_ptr<LocalManager> local_;
    std::unique_ptr<DataHandler> catalogue_;
};
