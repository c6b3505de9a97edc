/*
 * Paints one picture from the shared image cache and asks the cache again at every repaint. A
 * picture still missing therefore leaves the widget blank until the cache reports its address as
 * finished.
 */
#include "icon_image.h"

#include "widgets/image_cache.h"
#include "widgets/ui_state.h"

#include <QPainter>
#include <QStyle>

IconImage::IconImage(IconView view, QWidget *parent) : QWidget(parent), view_(std::move(view))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&UiState::current().images(), &ImageCache::finished, this, [this](const QString &url) {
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
    return !UiState::current().images().pixmap(view_).isNull();
}

void IconImage::paintEvent(QPaintEvent *)
{
    // The cache scales for the screen's pixel ratio, so the pixmap is placed by its logical size.
    const QPixmap pm = UiState::current().images().scaled(view_, size(), devicePixelRatioF());
    if (pm.isNull())
        return;
    QPainter p(this);
    const QSize size = pm.deviceIndependentSize().toSize();
    p.drawPixmap(QStyle::alignedRect(layoutDirection(), alignment_, size, rect()), pm);
}
