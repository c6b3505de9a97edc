// The one in-memory cache of the pictures that cards show: car icons loaded from the
// service and track images shipped with the program; and the way to the pictures that
// widgets draw themselves and reuse (tinted icons, shadows, card and tile frames), kept in
// Qt's pixmap cache. Network images come
// through the program's network gateway, which keeps them on disk across runs; while the
// service is offline none is asked for, and those wanted meanwhile are asked for once it
// answers again (a download that fails shows the picture kept from an earlier run).
#pragma once

#include "domain/icon_view.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <functional>
#include <qcoro/qcorotask.h>

class NetworkGateway;

class ImageCache : public QObject {
    Q_OBJECT
public:
    explicit ImageCache(NetworkGateway &gateway, QObject *parent = nullptr);

    // The picture of `view`; a null pixmap for a placeholder, for a network image that is
    // still loading (its load starts now) and for a picture that could not be loaded.
    // While the service is away, a network image kept from an earlier run is given at once.
    QPixmap pixmap(const IconView &view);

    // The same picture scaled to fit into `box` (keeping its shape) for a screen of
    // `pixelRatio`, scaled once and then taken from the cache.
    QPixmap scaled(const IconView &view, QSize box, qreal pixelRatio = 1.0);

    bool isLoading(const QString &url) const { return loading_.contains(url); }
    bool hasFailed(const IconView &view) const;

    // What widgets draw themselves and keep for the next paint. The drawings depend on
    // nothing but their key, so they live in Qt's pixmap cache, each kind under a prefix.
    enum class Drawn { Icon, Shadow, SwitcherFrame, CardFrame };
    // The drawing of that kind named `key`; `draw` makes it when none is kept (a null
    // pixmap is not kept).
    static QPixmap drawn(Drawn kind, const QString &key, const std::function<QPixmap()> &draw);

    // Network images above this size are refused.
    static constexpr qint64 kMaxImageBytes = 8 * 1024 * 1024;

signals:
    // A network image has arrived or failed; views showing `url` draw again.
    void finished(const QString &url);

private:
    void load(const QString &url);
    QCoro::Task<void> fetch(QString url);
    void offlineChanged(bool offline);

    // The program state's; gone with it, after which nothing more is loaded.
    QPointer<NetworkGateway> gateway_;
    QSet<QString> postponed_; // wanted while the service was offline
    QHash<QString, QPixmap> images_;
    QHash<QString, QPixmap> scaled_;
    QSet<QString> loading_;
    QSet<QString> failed_;
};
