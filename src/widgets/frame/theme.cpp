/*
 * Gives the program its dark look and offers helpers for drawing in it. apply() sets style,
 * palette and base font for the whole application, and font() derives other sizes from that font.
 * paintCard() builds on paintElevation(), whose shadows are kept in the image cache.
 */
#include "theme.h"

#include "widgets/controls/image_cache.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

namespace Theme {

QFont font(double scale, QFont::Weight weight)
{
    QFont f = QApplication::font();
    // Rounded to whole pixels: a scale of 0.9 gives 12.6, so 13.
    f.setPixelSize(qRound(kTextSize * scale));
    f.setWeight(weight);
    return f;
}

void apply(QApplication &app)
{
    // Fusion draws from the palette, which native styles may ignore in part.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    p.setColor(QPalette::Window, kPage);
    p.setColor(QPalette::Base, kCard);
    p.setColor(QPalette::AlternateBase, kCard);
    p.setColor(QPalette::Button, kCard);
    p.setColor(QPalette::WindowText, kText);
    p.setColor(QPalette::Text, kText);
    p.setColor(QPalette::ButtonText, kText);
    p.setColor(QPalette::BrightText, kText);
    p.setColor(QPalette::PlaceholderText, kText);
    p.setColor(QPalette::ToolTipBase, kCard);
    p.setColor(QPalette::ToolTipText, kText);
    p.setColor(QPalette::Highlight, kPrimary);
    p.setColor(QPalette::HighlightedText, kText);
    p.setColor(QPalette::Link, kPrimary);
    p.setColor(QPalette::Light, kGrey800);
    p.setColor(QPalette::Midlight, kGrey800);
    p.setColor(QPalette::Mid, kGrey900);
    p.setColor(QPalette::Dark, kGrey900);
    p.setColor(QPalette::Shadow, Qt::black);
    // The calls above set a role for all colour groups, so the disabled colours have to come after
    // them.
    p.setColor(QPalette::Disabled, QPalette::Text, kGrey);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, kGrey);
    p.setColor(QPalette::Disabled, QPalette::WindowText, kGrey);
    app.setPalette(p);

    QFont f = app.font();
    f.setPixelSize(kTextSize);
    app.setFont(f);
}

void paintElevation(QPainter &p, const QRectF &shape, qreal radius)
{
    // The shadow of a shape of one size is drawn once and then reused: lists draw many
    // cards of the same size.
    constexpr int kReach = 10;
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The key holds everything the drawing depends on, the screen's pixel ratio included; whatever
    // else comes to shape the shadow must be added to it.
    const QString key =
        QStringLiteral("%1x%2|%3@%4").arg(shape.width()).arg(shape.height()).arg(radius).arg(ratio);
    const QPixmap shadow = ImageCache::drawn(ImageCache::Drawn::Shadow, key, [&] {
        const QSizeF size = shape.size() + QSizeF(2 * kReach, 2 * kReach);
        // Sized in device pixels: a 100x50 shape at ratio 2 needs 120x70 with the reach, so a
        // pixmap of 240x140.
        QPixmap drawing((size * ratio).toSize());
        drawing.setDevicePixelRatio(ratio);
        drawing.fill(Qt::transparent);
        QPainter sp(&drawing);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setPen(Qt::NoPen);
        sp.setBrush(QColor(0, 0, 0, 15));
        const QRectF local(kReach, kReach, shape.width(), shape.height());
        // Eight faint layers shrink from a growth of 8 to 1 and overlap, so the shadow is darkest
        // near the shape. The largest reaches 8 to each side but only 3 above (8 less the 2 and
        // the shift of 3), which makes the shadow fall downwards.
        for (int i = 1; i <= 8; ++i) {
            const qreal grow = 9 - i;
            sp.drawRoundedRect(local.translated(0, 3).adjusted(-grow, -grow + 2, grow, grow),
                               radius + grow, radius + grow);
        }
        // The painter must let go of the pixmap before it is returned.
        sp.end();
        return drawing;
    });
    // Moves back by the margin drawn around the shape, so that the shadow lines up with it.
    p.drawPixmap(shape.topLeft() - QPointF(kReach, kReach), shadow);
}

void paintCard(QPainter &p, const QRectF &area)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = area.adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin);
    paintElevation(p, card, kCardRadius);
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    p.fillPath(shape, kCard);
}

void fillBackground(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    // Without this a child widget does not fill its background, and the palette colour would not
    // show.
    widget->setAutoFillBackground(true);
}

} // namespace Theme
