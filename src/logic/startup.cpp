#include "startup.h"

#include "general/debug_log.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/friends_handler.h"
#include "logic/local_manager.h"
#include "logic/service_protocol.h"

#include <QPointer>
#include <exception>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace {

// Returns once the settings store has loaded. The store says "changed" just before it
// counts as loaded, so each signal is followed by one turn of the event loop.
QCoro::Task<void> settingsLoaded(SettingsHandler &store)
{
    QPointer<SettingsHandler> settings(&store);
    while (settings && !settings->loaded) {
        co_await qCoro(settings.data(), &SettingsHandler::changed);
        if (settings && !settings->loaded)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
}

} // namespace

QCoro::Task<bool> Startup::restoreSession(AppState &app)
{
    QPointer<AccessHandler> access(&app.access());
    co_await settingsLoaded(app.settings());
    if (!access)
        co_return false;
    const bool restored = co_await access->reLogin();
    if (!restored)
        dlog(QStringLiteral("could not relogin"));
    co_return restored;
}

QCoro::Task<void> Startup::load(AppState &app, StartupHooks hooks)
{
    // One load: once the service fails to answer, the rest of the chain asks it nothing
    // more and goes on as with empty replies.
    const NetworkGateway::Load networkLoad(app.gateway());
    const QPointer<DataHandler> catalogue(&app.catalogue());
    // What needs nothing but the session is asked at once, before the scan: the catalogue's
    // lists and the friends list (taken by the catalogue's marketplace, or by the chain's
    // end).
    app.access().askAheadKeptList(Protocol::kMySetups);
    app.access().askAheadKeptList(Protocol::kMarketSetups);
    app.access().askAheadKeptList(Protocol::kGetFriends);
    const quint64 friendsLoads = app.friends().goodLoads();
    try {
        const bool found = co_await app.local().init();
        if (!catalogue || app.closing())
            co_return;
        if (!found && hooks.gameMissing)
            hooks.gameMissing();
        // A named value: g++ 12 destroys a braced temporary argument of a coroutine twice.
        DataHandler::InitOptions options{.blockLocal = true};
        co_await catalogue->init(std::move(options));
        if (!catalogue || app.closing())
            co_return;
        // The catalogue's marketplace may have loaded the friends list in this chain; asked
        // again, the service would only say that nothing changed.
        if (app.friends().goodLoads() == friendsLoads) {
            co_await app.friends().init();
            if (!catalogue || app.closing())
                co_return;
        }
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
