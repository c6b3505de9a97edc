/*
 * Serves pixmaps for icon views from the program's resources or over HTTP and remembers the
 * outcome. pixmap() answers at once: a network picture that has not arrived gives a null pixmap
 * and starts load(), whose finished signal tells widgets to ask again. A url is in loading_ while
 * on its way, then in images_ or failed_, and a source in failed_ is not tried again.
 */
#include "image_cache.h"

#include <QImage>
#include <QNetworkReply>
#include <QUrl>

ImageCache::ImageCache(QObject *parent) : QObject(parent)
{
    network_.setTransferTimeout(30000);
}

bool ImageCache::hasFailed(const IconView &view) const
{
    // Must be built as in pixmap(): the asset "a.png" is kept as ":/a.png".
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
        if (!failed_.contains(view.source) && !loading_.contains(view.source))
            load(view.source);
        return {};
    }
    return {};
}

QPixmap ImageCache::scaled(const IconView &view, QSize box, qreal pixelRatio)
{
    // Asked first, so that a network picture starts loading here too; the null answer is not
    // stored, so a later call can succeed.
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
    // A 200x100 picture for a 40x40 box at ratio 2 becomes 80x40 pixels and is drawn as 40x20.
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
    loading_.insert(url);
    QNetworkReply *reply = network_.get(QNetworkRequest(address));
    // Counts the bytes received, so no announced length is needed; the abort ends in finished with
    // an error.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxImageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        loading_.remove(url);
        QImage image;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200)
            image.loadFromData(reply->readAll());
        // Null after a network error, another status or undecodable data alike.
        if (image.isNull())
            failed_.insert(url);
        else
            images_.insert(url, QPixmap::fromImage(image));
        emit finished(url);
    });
}
