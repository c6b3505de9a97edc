/*
 * Hands out one settings store and one network gateway, each built on first request from the
 * configuration held here.
 */
#include "app_context.h"

#include "logic/service_protocol.h"

AppContext::AppContext(AppConfig config)
    : config_(std::move(config)), log_(config_.logFile, config_.logToStderr, config_.rotateLog)
{
}

AppContext::~AppContext() = default;

void AppContext::close()
{
    // First the flag: the chains that the closed exchanges resume look at it.
    closing_ = true;
    if (gateway_)
        gateway_->close();
}

SettingsHandler &AppContext::settings()
{
    if (!settings_) {
        settings_ = std::make_unique<SettingsHandler>(config_.settings);
        // The store is already in settings_, so a hook that calls settings() gets this one instead
        // of making another.
        if (onSettingsMade)
            onSettingsMade(*settings_);
    }
    return *settings_;
}

NetworkGateway &AppContext::gateway()
{
    // Reapplied on every call, so a time-out changed through config() reaches an existing gateway.
    if (!gateway_)
        gateway_ = std::make_unique<NetworkGateway>(config_.transferTimeout);
    else
        gateway_->setTransferTimeout(config_.transferTimeout);
    gateway_->keepCopiesIn(config_.cacheFolder);
    return *gateway_;
}

QString AppContext::serviceBaseUrl() const
{
    return Protocol::baseUrl(config_.serviceUrl);
}
