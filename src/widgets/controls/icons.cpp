/*
 * Renders SVG icons in one colour. pixmap() looks for a finished picture in the pixmap cache and,
 * when there is none, draws the file through SvgIcon and tints it. icon() wraps a name and a
 * colour in an engine that calls pixmap() at paint time, so the size and the screen's ratio are
 * those of the moment.
 */
#include "icons.h"

#include "general/debug_log.h"
#include "image_cache.h"
#include "svg_icon.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>

// The icons are compiled into this library; registering them also makes the linker keep
// them. Registration is process-wide and done once.
static void registerIcons()
{
    // The initialiser of a local static runs once. The resource macro declares an external
    // function, so this function has to stay outside any namespace.
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// Draws the tinted icon at whatever size a button asks for.
class TintedIconEngine : public QIconEngine {
public:
    TintedIconEngine(QString name, QColor colour) : name_(std::move(name)), colour_(colour) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QColor c = colour_;
        // The cache key holds the alpha through rgba(), so the dimmed drawing and the full one are
        // kept apart.
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.4);
        const int side = qMin(rect.width(), rect.height());
        // Centred: in a box of 30 by 20 the icon is 20 square and starts 5 from the left.
        const QRect square(rect.x() + (rect.width() - side) / 2,
                           rect.y() + (rect.height() - side) / 2, side, side);
        painter->drawPixmap(square, Icons::pixmap(name_, c, side, ratio));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }

    QIconEngine *clone() const override { return new TintedIconEngine(name_, colour_); }

private:
    QString name_;
    QColor colour_;
};

} // namespace

namespace Icons {

QPixmap pixmap(const QString &name, const QColor &colour, int size, qreal pixelRatio)
{
    registerIcons();
    // A drawn icon is kept for the next paint: the same few icons are drawn all the time.
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(name).arg(colour.rgba()).arg(size).arg(pixelRatio);
    return ImageCache::drawn(ImageCache::Drawn::Icon, key, [&]() -> QPixmap {
        QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
        if (size <= 0 || !file.open(QIODevice::ReadOnly))
            return {};
        // Rounded up to whole device pixels: size 15 at ratio 1.25 is 18.75, so 19.
        const int device = qCeil(size * pixelRatio);
        QImage image(device, device, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            const QString problem = SvgIcon::render(file.readAll(), p, image.rect());
            if (!problem.isEmpty()) {
                dlog(QStringLiteral("could not draw the icon %1: %2").arg(name, problem));
                return {};
            }
            // Replaces the colours of the drawing but keeps its alpha, so the file's shapes count
            // and its colours don't.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), colour);
        }
        QPixmap pm = QPixmap::fromImage(image);
        pm.setDevicePixelRatio(pixelRatio);
        return pm;
    });
}

QIcon icon(const QString &name, const QColor &colour)
{
    return QIcon(new TintedIconEngine(name, colour));
}

} // namespace Icons
