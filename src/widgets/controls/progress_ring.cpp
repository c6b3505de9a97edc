/*
 * Animates an arc by counting steps on a timer and working out its angles from the step at each
 * paint.
 */
#include "progress_ring.h"

#include "widgets/frame/theme.h"

#include <QPainter>
#include <cmath>
#include <numbers>

ProgressRing::ProgressRing(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kSize, kSize);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // 1200 steps of 16 ms make a cycle of about 19 seconds.
        step_ = (step_ + 1) % 1200;
        update();
    });
}

void ProgressRing::showEvent(QShowEvent *)
{
    timer_.start();
}

void ProgressRing::hideEvent(QHideEvent *)
{
    timer_.stop();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Theme::kPrimary, 4);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    // The arc turns and breathes: its length swings between a short and a long sweep.
    const double t = step_ / 1200.0;
    // Angles are in sixteenths of a degree. Four turns and six swings fit the cycle whole, so the
    // wrap to step 0 doesn't show.
    const int start = int(-t * 360 * 4 * 16) % (360 * 16);
    const int span = int((40 + 230 * (0.5 + 0.5 * std::sin(t * 2 * std::numbers::pi * 6))) * 16);
    p.drawArc(QRectF(2, 2, kSize - 4, kSize - 4), start, span);
}
