#include "app_state.h"

#include <QStandardPaths>
#include <stdexcept>

namespace {

AppState *g_current = nullptr;
quint64 g_serials = 0;

} // namespace

AppState::AppState(AppConfig config)
    : config_(std::move(config)), log_(config_.logFile, config_.logToStderr, config_.rotateLog),
      previous_(g_current), serial_(++g_serials)
{
    g_current = this;
}

AppState::~AppState()
{
    // Stop periodic work before the state it touches goes away.
    motec.timer.reset();
    // Exchanges under way end now, while everything they return to still exists; the
    // gateway itself stays (closed) until the members go.
    if (gateway_)
        gateway_->close();
    settings_.reset();
    gateway_.reset();
    g_current = previous_;
}

AppState &AppState::current()
{
    if (!g_current)
        throw std::logic_error("no AppState");
    return *g_current;
}

bool AppState::isCurrent(quint64 serial)
{
    return g_current && g_current->serial_ == serial;
}

bool AppState::exists()
{
    return g_current != nullptr;
}

AppConfig AppState::defaultConfig()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return AppConfig{.settings = {.settingsFile = {},
                                  .keychainService = QStringLiteral("Tuneshelf"),
                                  .tokenFile = data + QStringLiteral("/token")},
                     .logFile = data + QStringLiteral("/tuneshelf.log"),
                     .cacheFolder =
                         cache.isEmpty() ? QString() : cache + QStringLiteral("/replies")};
}

SettingsHandler &AppState::settings()
{
    if (!settings_)
        settings_ = std::make_unique<SettingsHandler>(config_.settings);
    return *settings_;
}

NetworkGateway &AppState::gateway()
{
    if (!gateway_)
        gateway_ = std::make_unique<NetworkGateway>(config_.transferTimeout);
    else
        gateway_->setTransferTimeout(config_.transferTimeout);
    gateway_->keepCopiesIn(config_.cacheFolder);
    return *gateway_;
}
