// What every part of the program's state reaches: the configuration, the debug log in use,
// the settings store and the one way to the network. AppState owns one and builds the
// handlers over it.
#pragma once

#include "general/debug_log.h"
#include "general/network_gateway.h"
#include "logic/settings_handler.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct AppConfig {
    SettingsLocation settings; // where the settings live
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

class AppContext {
public:
    explicit AppContext(AppConfig config);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // The settings store, made (and beginning to load) at first use.
    SettingsHandler &settings();
    // The one way to the network, made at first use; it takes the configured time-out.
    NetworkGateway &gateway();
    const AppConfig &config() const { return config_; }
    AppConfig &config() { return config_; }
    // The service's base address: the configured one, TUNESHELF_SERVICE_URL or the default,
    // without a trailing slash.
    QString serviceBaseUrl() const;

    // Called once when the settings store has been made.
    std::function<void(SettingsHandler &)> onSettingsMade;

    // The program is closing: the exchanges under way end now and nothing new starts (no
    // request, no scan, no further step of a chain); the gateway itself stays (closed).
    void close();
    bool closing() const { return closing_; }

private:
    AppConfig config_;
    bool closing_ = false;
    DebugLog::Targets log_; // in use while this context lives
    // The store goes before the gateway.
    std::unique_ptr<NetworkGateway> gateway_;
    std::unique_ptr<SettingsHandler> settings_;
};
