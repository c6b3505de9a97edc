/*
 * Builds the image cache and the setup actions on top of the given AppState and passes its
 * handlers on by reference. The constructor also installs the defaults for exit and openUrl, but
 * leaves showSettings empty.
 */
#include "ui_state.h"

#include "logic/app_state.h"
#include "widgets/controls/image_cache.h"
#include "widgets/setups/setup_actions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

UiState::UiState(AppState &app)
    : app_(app), images_(std::make_unique<ImageCache>(app.gateway())),
      actions_(std::make_unique<SetupActions>(app))
{
    exit = [](int status) { QCoreApplication::exit(status); };
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

// Defined here because deleting through unique_ptr needs the complete SetupActions type.
UiState::~UiState() = default;

DataHandler &UiState::catalogue()
{
    return app_.catalogue();
}

AccessHandler &UiState::access()
{
    return app_.access();
}

FriendsHandler &UiState::friends()
{
    return app_.friends();
}

LocalManager &UiState::local()
{
    return app_.local();
}

CatalogueIcons &UiState::icons()
{
    return app_.icons();
}

SettingsHandler &UiState::settings()
{
    return app_.settings();
}

NetworkGateway &UiState::gateway()
{
    return app_.gateway();
}
