/*
 * Paints one icon from the image cache, aligned in its box. Painting asks the cache for the
 * picture, which may start a load; the cache's finished signal then repaints a view that shows
 * that URL.
 */
#include "icon_image.h"

#include "widgets/controls/image_cache.h"

#include <QPainter>
#include <QStyle>

IconImage::IconImage(ImageCache &images, IconView view, QWidget *parent)
    : QWidget(parent), images_(images), view_(std::move(view))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&images_, &ImageCache::finished, this, [this](const QString &url) {
        if (view_.kind == IconView::Kind::Network && view_.source == url)
            update();
    });
}

void IconImage::setView(const IconView &view)
{
    if (view == view_)
        return;
    view_ = view;
    update();
}

bool IconImage::hasPicture() const
{
    return !images_.pixmap(view_).isNull();
}

void IconImage::paintEvent(QPaintEvent *)
{
    const QPixmap pm = images_.scaled(view_, size(), devicePixelRatioF());
    if (pm.isNull())
        return;
    QPainter p(this);
    // The pixmap counts device pixels, rect() logical ones: at ratio 2, 64 pixels take up 32.
    const QSize size = pm.deviceIndependentSize().toSize();
    p.drawPixmap(QStyle::alignedRect(layoutDirection(), alignment_, size, rect()), pm);
}
