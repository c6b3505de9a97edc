/*
 * Paints a switch from on_, which a click leaves as it is: the thumb moves when the caller answers
 * the click with setOn().
 */
#include "toggle_switch.h"

#include "widgets/frame/theme.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ToggleSwitch::setOn(bool on)
{
    on_ = on;
    setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF track(52, 32);
    const QRectF r(QPointF((width() - track.width()) / 2, (height() - track.height()) / 2), track);
    QColor fill = on_ ? Theme::kPrimary : Theme::kGrey900;
    p.setPen(on_ ? Qt::NoPen : QPen(Theme::kGrey, 2));
    p.setBrush(fill);
    // The 2 px pen reaches 1 px to either side of the outline, so the shape is drawn 1 px inside
    // the track; radius 32 / 2 - 1 = 15 gives full round ends.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 2 - 1, r.height() / 2 - 1);
    const double d = on_ ? 24 : 16;
    // The thumb's centre keeps 16 px from the end of the track, half its height.
    const QPointF centre(on_ ? r.right() - 16 : r.left() + 16, r.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(on_ ? Theme::kText : Theme::kGrey);
    p.drawEllipse(centre, d / 2, d / 2);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 80), 1));
        p.drawRoundedRect(r.adjusted(-2, -2, 2, 2), r.height() / 2 + 2, r.height() / 2 + 2);
    }
}
