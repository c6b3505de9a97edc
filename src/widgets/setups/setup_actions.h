// The taps on the tiles of setup cards, for every page of the window: each sends its
// request, marks the tapped setup busy until the answer has come, tells a failure on the
// window's snack-bar host, wherever the user is by then, and runs the page's reload. The requests
// outlive the page they came from. While the service cannot be reached, or the lists shown are not
// yet the service's, the actions that need it wait, and say why.
#pragma once

#include "domain/setup.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

class Navigator;
class QWidget;
class AppState;

class SetupActions : public QObject {
    Q_OBJECT
public:
    enum class Action { Publish, TakeOffline, Share, Install, Uninstall };
    // The page a tap came from: its reload follows the action.
    enum class Page { MySetups, Marketplace };

    explicit SetupActions(AppState &app);

    // Where messages go: the window's navigator. Without one, the navigator of the widget
    // a tap came from.
    void setHost(Navigator *navigator);
    Navigator *host(const QWidget *origin = nullptr) const;

    // The request of `action` for `setup` is out.
    bool isBusy(const Setup &setup, Action action) const;
    // Why `action` cannot run now on `page`; "" when it can.
    QString unavailable(Action action, Page page) const;

    // The taps: each ends once the answer has come and the page's reload has ended. A tap
    // on a setup whose tile is busy, or on an action that cannot run now, does nothing.
    QCoro::Task<void> publish(SetupPtr setup, const QWidget *origin);
    QCoro::Task<void> takeOffline(SetupPtr setup, const QWidget *origin);
    QCoro::Task<void> install(SetupPtr setup, const QWidget *origin, Page page);
    QCoro::Task<void> uninstall(SetupPtr setup, const QWidget *origin, Page page);
    // The share window opened from `page` closed: the page's reload follows.
    void shareClosed(Page page, QPointer<Navigator> host);

    // The catalogue's reload with the "refreshing..." bar on `navigator`: the navigation
    // bar's refresh and My Setups' reload.
    QCoro::Task<void> reload(QPointer<Navigator> navigator);
    // The Marketplace's reload: the local scan, the catalogue without a second scan (with
    // the bar), then the marketplace list.
    QCoro::Task<void> reloadAfterScan(QPointer<Navigator> navigator);
    // The reload of `page`.
    QCoro::Task<void> updateSetupCache(Page page, QPointer<Navigator> navigator);

    static inline const QString kOfflineTip =
        QStringLiteral("Needs the online service, which cannot be reached now. Refresh tries "
                       "again.");
    static inline const QString kWaitingTip =
        QStringLiteral("Waiting for the service's lists: the ones shown are from when it "
                       "could not be reached.");

signals:
    // A request went out or its answer (and reload) came: busy tiles change.
    void busyChanged();
    // Whether the actions that need the service can run may have changed.
    void availabilityChanged();

private:
    static QString keyOf(const Setup &setup, Action action);
    // Runs the request of `action` with `setup` busy, then the reload of `page`.
    QCoro::Task<void> run(Action action, SetupPtr setup, Page page, QPointer<Navigator> host);
    // The request itself; a failure is told on `host`. Returns what is to be told once the
    // reload has shown the outcome (the Marketplace's "installed" bar), or nothing.
    QCoro::Task<std::function<void()>> request(Action action, SetupPtr setup, Page page,
                                               QPointer<Navigator> host);
    void setBusy(const QString &key, bool busy);

    AppState &app_;
    QPointer<Navigator> host_;
    QSet<QString> busy_;
};
