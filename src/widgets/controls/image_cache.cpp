#include "image_cache.h"

#include "general/network_gateway.h"
#include "general/start_chain.h"
#include "general/webservice.h"

#include <QImage>
#include <QPixmapCache>
#include <QUrl>
#include <utility>

namespace {

// The prefix of each kind of drawing in the pixmap cache.
constexpr const char *kPrefixes[] = {"icon|", "shadow|", "tile|", "card|"};

} // namespace

ImageCache::ImageCache(NetworkGateway &gateway, QObject *parent)
    : QObject(parent), gateway_(&gateway)
{
    connect(&gateway, &NetworkGateway::offlineChanged, this, &ImageCache::offlineChanged);
}

QPixmap ImageCache::drawn(Drawn kind, const QString &key, const std::function<QPixmap()> &draw)
{
    const QString full = QLatin1String(kPrefixes[int(kind)]) + key;
    QPixmap picture;
    if (QPixmapCache::find(full, &picture))
        return picture;
    picture = draw();
    if (!picture.isNull())
        QPixmapCache::insert(full, picture);
    return picture;
}

bool ImageCache::hasFailed(const IconView &view) const
{
    const QString key =
        view.kind == IconView::Kind::Asset ? QStringLiteral(":/") + view.source : view.source;
    return failed_.contains(key);
}

QPixmap ImageCache::pixmap(const IconView &view)
{
    switch (view.kind) {
    case IconView::Kind::Placeholder:
        return {};
    case IconView::Kind::Asset: {
        const QString key = QStringLiteral(":/") + view.source;
        if (auto it = images_.constFind(key); it != images_.cend())
            return *it;
        if (failed_.contains(key))
            return {};
        QPixmap pm(key);
        if (pm.isNull()) {
            failed_.insert(key);
            return {};
        }
        images_.insert(key, pm);
        return pm;
    }
    case IconView::Kind::Network:
        if (auto it = images_.constFind(view.source); it != images_.cend())
            return *it;
        // A picture postponed while the service is away is asked for again once it is back,
        // not at every drawing (a drawing that follows each answer would never end).
        if (!failed_.contains(view.source) && !loading_.contains(view.source) &&
            !postponed_.contains(view.source))
            load(view.source);
        // A kept picture shown while the service is away is there at once.
        return images_.value(view.source);
    }
    return {};
}

QPixmap ImageCache::scaled(const IconView &view, QSize box, qreal pixelRatio)
{
    const QPixmap original = pixmap(view);
    if (original.isNull() || box.isEmpty())
        return {};
    const QString key = QStringLiteral("%1|%2x%3@%4")
                            .arg(view.source)
                            .arg(box.width())
                            .arg(box.height())
                            .arg(pixelRatio);
    if (auto it = scaled_.constFind(key); it != scaled_.cend())
        return *it;
    QPixmap pm = original.scaled(box * pixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pm.setDevicePixelRatio(pixelRatio);
    scaled_.insert(key, pm);
    return pm;
}

void ImageCache::load(const QString &url)
{
    const QUrl address(url);
    if (!address.isValid() ||
        (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))) {
        failed_.insert(url);
        return;
    }
    if (!gateway_) {
        failed_.insert(url); // no program state, no network
        return;
    }
    if (gateway_->offline()) {
        // While the service is away, a picture kept from an earlier run is shown at once,
        // without asking; one without a kept copy waits for the service.
        QImage image;
        if (const auto kept = gateway_->keptPicture(address))
            image.loadFromData(*kept);
        if (!image.isNull())
            images_.insert(url, QPixmap::fromImage(image));
        else
            postponed_.insert(url);
        return;
    }
    loading_.insert(url);
    startChain(fetch(url), "ImageCache::load");
}

QCoro::Task<void> ImageCache::fetch(QString url)
{
    const QPointer<ImageCache> self(this);
    WebService service(*gateway_);
    const Result<QByteArray> picture = co_await service.download(QUrl(url), kMaxImageBytes);
    if (!self)
        co_return;
    loading_.remove(url);
    QImage image;
    // While the service is away, the picture kept from an earlier run stands in.
    if (picture.ok() || picture.source == ReplySource::OfflineCopy)
        image.loadFromData(picture.value);
    if (!image.isNull())
        images_.insert(url, QPixmap::fromImage(image));
    else if (picture.failure == Failure::NotSent || picture.failure == Failure::Transport)
        postponed_.insert(url); // the service is away: asked again when it is back
    else
        failed_.insert(url);
    emit finished(url);
}

void ImageCache::offlineChanged(bool offline)
{
    if (offline)
        return;
    const QSet<QString> urls = std::exchange(postponed_, {});
    // Views showing them draw again, and so ask for them again.
    for (const QString &url : urls)
        emit finished(url);
}
