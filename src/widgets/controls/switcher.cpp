/*
 * Paints a tile with a frame, label and icon, and turns clicks and keys into taps. params_ holds
 * the state: setParams() replaces it, applyState() carries it over to the widget's tooltip, focus
 * policy, cursor and busy ring, and paintEvent() reads it afresh on each frame. The animations
 * paint nothing themselves; each new value only asks for a repaint, which then reads the current
 * progress. Sizes run one way, from tileRect() through labelRow() and fittingScale() to
 * labelScale(). A tap starts the ripple, emits tapped() and runs the action, and leaves params_ to
 * the caller.
 */
#include "switcher.h"

#include "widgets/controls/icons.h"
#include "widgets/controls/image_cache.h"
#include "widgets/frame/keyboard_habits.h"
#include "widgets/frame/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

Switcher::Switcher(Params params, QWidget *parent) : QWidget(parent), params_(std::move(params))
{
    // The starting look equals the target, so the first paint shows a settled tile.
    from_ = decorationFor(params_);
    for (auto *a : {&decorationAnimation_, &iconFade_}) {
        a->setDuration(kAnimationMs);
        a->setStartValue(0.0);
        a->setEndValue(1.0);
        // update() has several overloads; qOverload<>() picks the one without arguments, which
        // drops the animation's value.
        connect(a, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    ripple_.setDuration(350);
    ripple_.setStartValue(0.0);
    ripple_.setEndValue(1.0);
    connect(&ripple_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    spin_.setDuration(900);
    spin_.setStartValue(0.0);
    spin_.setEndValue(360.0);
    // Loops without end until applyState() stops it, when busy is cleared.
    spin_.setLoopCount(-1);
    connect(&spin_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setProperty(KeyboardHabits::kOwnFocusRing, true);
    applyState();
}

// Needs params_ to hold the new values already, so both the constructor and setParams() call it
// after storing them.
void Switcher::applyState()
{
    setAccessibleName(params_.text);
    setToolTip(isAvailable() ? params_.tip : params_.unavailable);
    // A tile that does nothing when tapped is no stop of the Tab key.
    setFocusPolicy(isActionable() ? Qt::StrongFocus : Qt::NoFocus);
    // Being unavailable outranks being busy. The focus policy above ignores busy, so a tile with
    // an action stays a Tab stop while its request is out.
    setCursor(!isAvailable() ? Qt::ForbiddenCursor
              : params_.busy ? Qt::BusyCursor
                             : Qt::PointingHandCursor);
    // A ring that is already turning is left alone, so new parameters that are busy too do not
    // disturb its angle.
    if (params_.busy && spin_.state() != QAbstractAnimation::Running)
        spin_.start();
    else if (!params_.busy)
        spin_.stop();
}

void Switcher::paintBusy(QPainter &p, const QRectF &box) const
{
    const qreal angle = spin_.currentValue().toReal();
    QPen pen(iconColor(), 2.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF ring = box.adjusted(3, 3, -3, -3);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock; the
    // minus makes the ring turn clockwise. The span is 270 degrees, so a quarter stays open. At
    // angle 90 the arc starts at -1440, which is six o'clock.
    p.drawArc(ring, int(-angle * 16), 270 * 16);
}

Switcher::Decoration Switcher::decorationFor(const Params &p)
{
    if (p.selected)
        return {p.color, p.color, QPointF(0, 0), 2};
    return {p.unselectedColor.value_or(p.color), Qt::black, QPointF(2, 2), 3};
}

void Switcher::setParams(Params params, bool animate)
{
    // A reused tile must not show motion that belonged to its former row, so the fades and the
    // ripple end at once. The busy ring follows the new parameters through applyState().
    if (!animate) {
        decorationAnimation_.stop();
        iconFade_.stop();
        ripple_.stop();
        params_ = std::move(params);
        from_ = decorationFor(params_);
        applyState();
        updateGeometry();
        update();
        return;
    }
    // These values describe the old look and have to be read before params_ is overwritten.
    // decoration() gives the blend when an animation is still running, so a change in mid-flight
    // goes on from what is on screen instead of jumping.
    const bool stateChanged = params.selected != params_.selected;
    const QString previousIcon = params_.icon;
    const QColor previousIconColor = iconColor();
    from_ = decoration();
    params_ = std::move(params);
    applyState();
    if (!(from_ == decorationFor(params_))) {
        decorationAnimation_.stop();
        decorationAnimation_.start();
    }
    // The icon fades only when the selected state flips; another icon or colour within the same
    // state appears at once.
    if (stateChanged) {
        oldIcon_ = previousIcon;
        oldIconColor_ = previousIconColor;
        iconFade_.stop();
        iconFade_.start();
    }
    updateGeometry();
    update();
}

QColor Switcher::blend(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Halfway from selected to unselected (t = 0.5) the shadow offset goes from 0 to 2 and gives 1,
// and the blur goes from 2 to 3 and gives 2.5.
Switcher::Decoration Switcher::decoration() const
{
    const Decoration to = decorationFor(params_);
    if (decorationAnimation_.state() != QAbstractAnimation::Running)
        return to;
    const qreal t = decorationAnimation_.currentValue().toReal();
    return {blend(from_.border, to.border, t), blend(from_.shadow, to.shadow, t),
            from_.shadowOffset + (to.shadowOffset - from_.shadowOffset) * t,
            from_.shadowBlur + (to.shadowBlur - from_.shadowBlur) * t};
}

bool Switcher::isAnimating() const
{
    return decorationAnimation_.state() == QAbstractAnimation::Running ||
           iconFade_.state() == QAbstractAnimation::Running;
}

// The shift is part of tileRect(), so frame, label, icon and ripple move together. It follows
// params_.selected directly and is not animated. At a pixel ratio of 1, the half unit puts the
// one-unit border on whole pixels.
QPointF Switcher::tileShift() const
{
    return params_.selected ? QPointF(0, 0) : QPointF(-0.5, -0.5);
}

QColor Switcher::iconColor() const
{
    return params_.selected ? params_.color : params_.unselectedColor.value_or(params_.color);
}

// Asks for the label at its natural size. An icon alone gives a width of 24 + 24 = 48; a label
// adds its own width, 4 spare units and a gap of 6 beside the icon.
QSize Switcher::sizeHint() const
{
    const QFontMetrics fm(Theme::font(kTextScale));
    int w = 2 * (kMargin + kPadding);
    int h = fm.height();
    if (hasLabel())
        w += fm.horizontalAdvance(params_.text) + 4;
    if (hasIcon()) {
        w += kIconSize + (hasLabel() ? 6 : 0);
        h = qMax(h, kIconSize);
    }
    return {w, h + 2 * (kMargin + kPadding)};
}

// The label does not count here, because it is scaled down to whatever room is left: 48 by 48 with
// an icon, 40 by 48 without.
QSize Switcher::minimumSizeHint() const
{
    const int inner = 2 * (kMargin + kPadding);
    return {inner + (hasIcon() ? kIconSize : 16), inner + kIconSize};
}

QRectF Switcher::tileRect() const
{
    return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin).translated(tileShift());
}

void Switcher::paintFrame(QPainter &p, const QRectF &tile, const Decoration &d)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow: the tile's shape, blurred by stacking fading outlines.
    if (d.shadow.alpha() > 0) {
        const int steps = 6;
        for (int i = 0; i < steps; ++i) {
            // The outlines shrink towards the tile while their opacity rises. A blur of 3 gives 3,
            // 2.5, 2, 1.5, 1 and 0.5; since they overlap, the shadow is densest next to the tile
            // and thins outwards. Offset and blur together have to stay within kMargin, or the
            // widget's edge cuts the shadow off.
            const qreal grow = d.shadowBlur * (1.0 - qreal(i) / steps);
            QColor c = d.shadow;
            c.setAlphaF(d.shadow.alphaF() * 0.55f / steps * (i + 1) / 2.0f);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(tile.translated(d.shadowOffset).adjusted(-grow, -grow, grow, grow),
                              kRadius + grow, kRadius + grow);
        }
    }
    QPainterPath shape;
    shape.addRoundedRect(tile, kRadius, kRadius);
    p.fillPath(shape, Theme::kCard);
    p.setPen(QPen(d.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void Switcher::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A tile that cannot be used now is drawn faded.
    if (!isAvailable())
        p.setOpacity(0.4);
    // The icon's fade multiplies this value instead of replacing it, so an unavailable tile stays
    // faded during a cross-fade.
    const qreal opacity = p.opacity();
    const QRectF tile = tileRect();
    const Decoration d = decoration();

    // A settled frame is drawn once per look and size; a changing one every time.
    if (decorationAnimation_.state() == QAbstractAnimation::Running) {
        paintFrame(p, tile, d);
    } else {
        const qreal ratio = devicePixelRatioF();
        // The key has to name everything that varies in the picture. Width, height and selected
        // fix the tile's rectangle, the colours and shadow values fix the look, and the ratio
        // fixes the pixel count. The label, the icon and the fading of an unavailable tile are
        // left out because they are applied outside the cached frame.
        const QString key = QStringLiteral("%1x%2|%3|%4|%5,%6|%7|%8@%9")
                                .arg(width())
                                .arg(height())
                                .arg(params_.selected)
                                .arg(d.border.rgba())
                                .arg(d.shadowOffset.x())
                                .arg(d.shadowOffset.y())
                                .arg(d.shadowBlur)
                                .arg(d.shadow.rgba())
                                .arg(ratio);
        p.drawPixmap(0, 0, ImageCache::drawn(ImageCache::Drawn::SwitcherFrame, key, [&] {
                         QPixmap frame(size() * ratio);
                         frame.setDevicePixelRatio(ratio);
                         frame.fill(Qt::transparent);
                         QPainter fp(&frame);
                         paintFrame(fp, tile, d);
                         fp.end();
                         return frame;
                     }));
    }

    QPainterPath shape;
    shape.addRoundedRect(tile, kRadius, kRadius);

    // The ripple of a tap, inside the tile.
    if (isRippling()) {
        const qreal t = ripple_.currentValue().toReal();
        // The tile's diagonal is the longest distance between two of its points, so a ripple from
        // anywhere inside covers the whole tile by its end.
        const qreal reach = std::hypot(tile.width(), tile.height());
        p.save();
        p.setClipPath(shape);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(60 * (1.0 - t))));
        p.drawEllipse(rippleCentre_, reach * t, reach * t);
        p.restore();
    }
    // hasFocus() is checked as well because keyboardFocus_ stays set while the window is inactive.
    if (keyboardFocus_ && hasFocus()) {
        // The program's focus ring, just outside the tile.
        p.save();
        p.setClipPath(shape);
        p.fillRect(tile, QColor(255, 255, 255, 18));
        p.restore();
        p.save();
        p.setPen(QPen(Theme::kFocusRing, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(tile.adjusted(-3, -3, 3, 3), kRadius + 3, kRadius + 3);
        p.restore();
    }

    // The row inside: the label fills what the icon leaves free, then the icon.
    QRectF row = tile.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    if (hasIcon()) {
        QRectF iconBox(row.right() - kIconSize, row.center().y() - kIconSize / 2.0, kIconSize,
                       kIconSize);
        if (!hasLabel())
            iconBox.moveCenter(row.center());
        const qreal ratio = devicePixelRatioF();
        const qreal fade = iconFade_.state() == QAbstractAnimation::Running
                               ? iconFade_.currentValue().toReal()
                               : 1.0;
        if (params_.busy) {
            paintBusy(p, iconBox);
        } else {
            if (fade < 1.0 && !oldIcon_.isEmpty()) {
                // On an available tile at fade 0.25, the old icon is drawn at 0.75 and the new one
                // at 0.25.
                p.setOpacity(opacity * (1.0 - fade));
                p.drawPixmap(iconBox.toRect(),
                             Icons::pixmap(oldIcon_, oldIconColor_, kIconSize, ratio));
            }
            p.setOpacity(opacity * fade);
            p.drawPixmap(iconBox.toRect(),
                         Icons::pixmap(params_.icon, iconColor(), kIconSize, ratio));
            // Back to the tile's own opacity, or the label below would fade along with the icon.
            p.setOpacity(opacity);
        }
        row.setRight(iconBox.left() - 6);
    } else if (params_.busy) {
        // Without an icon the ring stands at the right end of the label.
        const QRectF box(row.right() - kIconSize, row.center().y() - kIconSize / 2.0, kIconSize,
                         kIconSize);
        paintBusy(p, box);
        row.setRight(box.left() - 6);
    }
    if (hasLabel() && row.width() > 1 && row.height() > 1) {
        const QFont f = Theme::font(kTextScale);
        const QFontMetricsF fm(f);
        const QSizeF natural(fm.horizontalAdvance(params_.text), fm.height());
        const qreal scale = labelScale();
        p.save();
        p.translate(row.center());
        p.scale(scale, scale);
        p.setFont(f);
        p.setPen(Theme::kText);
        p.drawText(
            QRectF(-natural.width() / 2, -natural.height() / 2, natural.width(), natural.height()),
            Qt::AlignCenter, params_.text);
        p.restore();
    }
}

// Has to take off the same 24 + 6 units that paintEvent() leaves for the icon or ring, or the
// label would be measured for a different room than it is drawn in.
QRectF Switcher::labelRow() const
{
    QRectF row = tileRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    if (hasIcon() || params_.busy)
        row.setRight(row.right() - kIconSize - 6);
    return row;
}

qreal Switcher::fittingScale() const
{
    if (!hasLabel())
        return 0;
    const QFontMetricsF fm(Theme::font(kTextScale));
    const QSizeF natural(fm.horizontalAdvance(params_.text), fm.height());
    // A little air on each side, so that no letter touches the border.
    const QRectF room = labelRow().adjusted(kLabelGap, 1, -kLabelGap, -1);
    if (room.width() <= 0 || room.height() <= 0 || natural.isEmpty())
        return 0;
    // The tighter direction decides, and the result may be above 1. Room of 118 by 36 for a text
    // of 59 by 24 allows 2 across but 1.5 down, so the scale is 1.5.
    return qMin(room.width() / natural.width(), room.height() / natural.height());
}

// A row's function should measure its tiles with fittingScale(); calling labelScale() from it
// would lead back here without end.
qreal Switcher::labelScale() const
{
    const qreal own = fittingScale();
    if (!sharedScale_)
        return own;
    const qreal shared = sharedScale_();
    return shared > 0 ? qMin(own, shared) : own;
}

QRectF Switcher::labelRect() const
{
    const QFontMetricsF fm(Theme::font(kTextScale));
    const qreal scale = labelScale();
    QRectF r(0, 0, fm.horizontalAdvance(params_.text) * scale, fm.height() * scale);
    r.moveCenter(labelRow().center());
    return r;
}

void Switcher::tap(QPointF at)
{
    // One answer at a time; a tile that cannot be used takes no taps.
    if (params_.busy || !isAvailable())
        return;
    rippleCentre_ = at;
    ripple_.stop();
    ripple_.start();
    // The action may give this tile new parameters; it runs from a copy.
    const auto onTap = params_.onTap;
    // Directly connected slots run before the action. If one of them calls setParams(), the copy
    // taken above still runs the action that was tapped.
    emit tapped();
    if (onTap)
        onTap();
}

// A press only arms the tile; the tap comes with the release, so dragging off the widget before
// letting go cancels it.
void Switcher::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
    }
}

void Switcher::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    // Tests the whole widget, so the margin around the drawn tile takes clicks too.
    if (rect().contains(event->position().toPoint()))
        tap(event->position());
}

void Switcher::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        // A key has no position, so the ripple starts from the middle.
        tap(tileRect().center());
        return;
    }
    QWidget::keyPressEvent(event);
}

void Switcher::focusInEvent(QFocusEvent *event)
{
    // The highlight shows where the keyboard is, not where the mouse was.
    // A window or menu coming back leaves it as it was.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        keyboardFocus_ = KeyboardHabits::showsRing(event->reason());
    QWidget::focusInEvent(event);
}

void Switcher::focusOutEvent(QFocusEvent *event)
{
    // Only a real move of the focus clears the flag. After a window switch or a popup it is still
    // set, and the ring can come back with the focus.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        keyboardFocus_ = false;
    QWidget::focusOutEvent(event);
}
