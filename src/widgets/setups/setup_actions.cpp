/*
 * Runs the actions of a setup card against the catalogue and the local setups, for both setup
 * pages. The public calls resolve the navigator and go through run(), which refuses a busy or
 * unavailable action, marks it busy, awaits the answer from request() and then reloads what the
 * page shows. busy_ holds the keys of the requests under way, and the signals busyChanged and
 * availabilityChanged tell listeners to ask again. The object may be gone after an await, so a
 * QPointer to it is checked before members are used.
 */
#include "setup_actions.h"

#include "general/network_gateway.h"
#include "general/start_chain.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "undo_snack_bar.h"
#include "widgets/controls/short_message.h"
#include "widgets/frame/navigator.h"

// unavailable() reads the state of both objects, so a change of either is passed on as the one
// signal availabilityChanged.
SetupActions::SetupActions(AppState &app) : app_(app)
{
    connect(&app_.gateway(), &NetworkGateway::offlineChanged, this,
            &SetupActions::availabilityChanged);
    connect(&app_.catalogue(), &DataHandler::changed, this, &SetupActions::availabilityChanged);
}

void SetupActions::setHost(Navigator *navigator)
{
    host_ = navigator;
}

// A host set with setHost() wins over the navigator around the origin widget. With neither a host
// nor an origin the result is null.
Navigator *SetupActions::host(const QWidget *origin) const
{
    if (host_)
        return host_;
    return origin ? Navigator::of(origin) : nullptr;
}

// The action is part of the key, so a setup busy with one action stays free for another.
QString SetupActions::keyOf(const Setup &setup, Action action)
{
    return QStringLiteral("%1|%2|%3").arg(int(action)).arg(setup.keyHash()).arg(setup.id);
}

bool SetupActions::isBusy(const Setup &setup, Action action) const
{
    return busy_.contains(keyOf(setup, action));
}

// Returns the reason why the action cannot run, or an empty string when it can. An offline gateway
// is named before an offline catalogue. An install from the Marketplace depends on both, while one
// from My Setups returns early.
QString SetupActions::unavailable(Action action, Page page) const
{
    // Taking a file out of the Setups folder, or writing one of the user's own setups into
    // it, needs nothing of the service.
    if (action == Action::Uninstall || (action == Action::Install && page == Page::MySetups))
        return {};
    if (app_.gateway().offline())
        return offlineTip();
    if (app_.catalogue().offline())
        return waitingTip();
    return {};
}

void SetupActions::setBusy(const QString &key, bool busy)
{
    if (busy)
        busy_.insert(key);
    else
        busy_.remove(key);
    // The signal carries neither key nor state, so listeners have to ask isBusy() for their own
    // setup and action.
    emit busyChanged();
}

QCoro::Task<void> SetupActions::publish(SetupPtr setup, const QWidget *origin)
{
    // The navigator is looked up before anything is awaited and travels on as a QPointer, so the
    // origin widget may be destroyed during the request.
    return run(Action::Publish, std::move(setup), Page::MySetups, host(origin));
}

QCoro::Task<void> SetupActions::takeOffline(SetupPtr setup, const QWidget *origin)
{
    return run(Action::TakeOffline, std::move(setup), Page::MySetups, host(origin));
}

QCoro::Task<void> SetupActions::install(SetupPtr setup, const QWidget *origin, Page page)
{
    return run(Action::Install, std::move(setup), page, host(origin));
}

QCoro::Task<void> SetupActions::uninstall(SetupPtr setup, const QWidget *origin, Page page)
{
    return run(Action::Uninstall, std::move(setup), page, host(origin));
}

// Reloads without going through run(), so no busy mark is set and availability is not checked.
void SetupActions::shareClosed(Page page, QPointer<Navigator> host)
{
    startChain(updateSetupCache(page, std::move(host)), "the reload after sharing");
}

// A repeated call for the same setup and action ends silently while the first waits for its
// answer. The busy mark is dropped before the reload, so the action is free again even if the
// reload takes long.
QCoro::Task<void> SetupActions::run(Action action, SetupPtr setup, Page page,
                                    QPointer<Navigator> host)
{
    const QString key = keyOf(*setup, action);
    if (busy_.contains(key) || !unavailable(action, page).isEmpty())
        co_return;
    const QPointer<SetupActions> self(this);
    // Busy until the answer, which the pages show at once; the reload follows.
    setBusy(key, true);
    const std::function<void()> afterReload = co_await request(action, setup, page, host);
    if (!self)
        co_return;
    setBusy(key, false);
    co_await updateSetupCache(page, host);
    if (self && afterReload)
        afterReload();
}

// Makes the request and returns what is left to do after the reload, or an empty function when
// nothing is. Publish and TakeOffline show a message only on failure and use just their own copies
// after the await; Uninstall uses app_ afterwards and therefore has to check self first.
QCoro::Task<std::function<void()>> SetupActions::request(Action action, SetupPtr setup, Page page,
                                                         QPointer<Navigator> host)
{
    const QPointer<SetupActions> self(this);
    std::function<void()> afterReload;
    switch (action) {
    // Each answer is awaited apart from its condition: g++ 12 mishandles a co_await inside
    // an if.
    case Action::Publish: {
        const Result<Done> published = co_await app_.catalogue().uploadSetup(*setup);
        if (!published.ok())
            ShortMessage::show(host, tr("Could not publish %1").arg(setup->getHumanName()));
        break;
    }
    case Action::TakeOffline: {
        const Result<Done> removed = co_await app_.catalogue().takeOfflineSetup(*setup);
        if (!removed.ok())
            ShortMessage::show(host, tr("Could not take %1 offline").arg(setup->getHumanName()));
        break;
    }
    case Action::Install: {
        const InstallResult result = co_await app_.local().installSetup(*setup);
        if (!self)
            co_return {};
        // From the Marketplace the card leaves the list: once the reload has taken it away,
        // a bar says where it went, and "Undo" uninstalls it again.
        if (page == Page::Marketplace && result.ok && !result.earlier) {
            // The lambda runs after this coroutine has ended, so it holds copies of all it needs.
            // An Undo goes through run() as an Uninstall, with a busy key and a reload of its own.
            afterReload = [self, setup, page, host, result] {
                UndoSnackBar::showInstalled(host, *setup, result, [self, setup, page, host] {
                    if (self)
                        startChain(self->run(Action::Uninstall, setup, page, host),
                                   "the Undo of an install");
                });
            };
            break;
        }
        UndoSnackBar::showInstalled(host, *setup, result);
        break;
    }
    case Action::Uninstall: {
        const UninstallResult result = co_await app_.local().uninstall(*setup);
        if (!self)
            co_return {};
        // The bar is given the local manager for its Undo; the callback here only reloads the
        // page's data.
        UndoSnackBar::showUninstalled(host, app_.local(), *setup, result, [self, host, page] {
            if (self)
                startChain(self->updateSetupCache(page, host), "the reload after an Undo");
        });
        break;
    }
    case Action::Share:
        break;
    }
    co_return afterReload;
}

QCoro::Task<void> SetupActions::reload(QPointer<Navigator> navigator)
{
    // A named value: g++ 12 destroys a braced temporary argument of a coroutine twice.
    DataHandler::InitOptions options{.showRefreshing = Navigator::refreshingOn(navigator)};
    co_await app_.catalogue().init(std::move(options));
}

// Loads the local setups, the catalogue and the marketplace list, one after the other. app_ is a
// member, so the object is checked again before each further step.
QCoro::Task<void> SetupActions::reloadAfterScan(QPointer<Navigator> navigator)
{
    const QPointer<SetupActions> self(this);
    co_await app_.local().init();
    if (!self)
        co_return;
    DataHandler::InitOptions options{.blockLocal = true,
                                     .showRefreshing = Navigator::refreshingOn(navigator)};
    co_await app_.catalogue().init(std::move(options));
    if (!self)
        co_return;
    co_await app_.catalogue().getMarketSetups();
}

// For My Setups the catalogue alone is loaded again; the local setups and the marketplace list are
// left as they are.
QCoro::Task<void> SetupActions::updateSetupCache(Page page, QPointer<Navigator> navigator)
{
    if (page == Page::Marketplace)
        co_await reloadAfterScan(navigator);
    else
        co_await reload(navigator);
}
