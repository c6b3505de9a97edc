#include "startup.h"

#include "general/debug_log.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/friends_handler.h"
#include "logic/local_manager.h"

#include <QPointer>
#include <exception>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace {

// Returns once the settings store has loaded. The store says "changed" just before it
// counts as loaded, so each signal is followed by one turn of the event loop.
QCoro::Task<void> settingsLoaded()
{
    QPointer<SettingsHandler> settings(&AppState::current().settings());
    while (settings && !settings->loaded) {
        co_await qCoro(settings.data(), &SettingsHandler::changed);
        if (settings && !settings->loaded)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
}

} // namespace

QCoro::Task<bool> Startup::restoreSession()
{
    co_await settingsLoaded();
    const bool restored = co_await AccessHandler().reLogin();
    if (!restored)
        dlog(QStringLiteral("could not relogin"));
    co_return restored;
}

QCoro::Task<void> Startup::load(StartupHooks hooks)
{
    // One load: once the service fails to answer, the rest of the chain asks it nothing
    // more and goes on as with empty replies.
    const NetworkGateway::Load networkLoad(AppState::current().gateway());
    try {
        const bool found = co_await LocalManager().init();
        if (!found && hooks.gameMissing)
            hooks.gameMissing();
        // A named value: g++ 12 destroys a braced temporary argument of a coroutine twice.
        DataHandler::InitOptions options{.blockLocal = true};
        co_await DataHandler::init(std::move(options));
        co_await FriendsHandler::init();
    } catch (const std::exception &e) {
        const QString reason = QString::fromStdString(e.what());
        dlog(QStringLiteral("loading stopped: %1").arg(reason));
        if (hooks.failed)
            hooks.failed(reason);
        co_return;
    }
    if (hooks.openMySetups)
        hooks.openMySetups();
}
