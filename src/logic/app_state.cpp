#include "app_state.h"

#include "logic/access_handler.h"
#include "logic/catalogue_icons.h"
#include "logic/data_handler.h"
#include "logic/friends_handler.h"
#include "logic/local_manager.h"
#include "logic/setup_scan.h"

#include <QStandardPaths>
#include <QThreadPool>

AppState::AppState(AppConfig config)
    : context_(std::move(config)), access_(std::make_unique<AccessHandler>(context_)),
      friends_(std::make_unique<FriendsHandler>(context_, *access_)),
      icons_(std::make_unique<CatalogueIcons>(context_, *access_)),
      local_(std::make_unique<LocalManager>(context_, *access_, *icons_)),
      catalogue_(std::make_unique<DataHandler>(context_, *access_, *friends_, *local_, *icons_))
{
    // What was loaded for one user goes with that user's session: the next user's loads
    // must not filter or badge with it.
    QObject::connect(access_.get(), &AccessHandler::sessionEnded, friends_.get(),
                     [this] { friends_->forget(); });
    QObject::connect(access_.get(), &AccessHandler::sessionEnded, catalogue_.get(),
                     [this] { catalogue_->forgetSession(); });
    QObject::connect(access_.get(), &AccessHandler::sessionEnded, local_.get(),
                     [this] { local_->forgetUploads(); });
    context_.onSettingsMade = [this](SettingsHandler &settings) {
        catalogue_->watchSettings(settings);
    };
}

void AppState::close()
{
    // Periodic work stops before the state it touches goes away.
    local_->stopWatch();
    // Exchanges under way end now, while everything they return to still exists; the
    // gateway itself stays (closed) until the context goes.
    context_.close();
    // A scan or a release that began before the close ends before its inputs go.
    SetupScan::waitForScans();
    QThreadPool::globalInstance()->waitForDone();
}

AppState::~AppState()
{
    close();
    context_.onSettingsMade = nullptr;
    catalogue_.reset();
    local_.reset();
    icons_.reset();
    friends_.reset();
    access_.reset();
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
