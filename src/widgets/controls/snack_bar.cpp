/*
 * Lays out the content in a bar of fixed height and emits timedOut() when its time is up. It
 * doesn't hide or delete itself then.
 */
#include "snack_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

SnackBar::SnackBar(QWidget *content, QColor background, int duration, QWidget *parent)
    : QWidget(parent), content_(content), background_(background), duration_(duration)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(content_);
    layout->addStretch();
    setFixedHeight(kHeight);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SnackBar::timedOut);
}

void SnackBar::start()
{
    // A second call while the time runs doesn't prolong it.
    if (!timer_.isActive()) {
        shown_.start();
        timer_.start(duration_);
    }
}

void SnackBar::shortenTo(int ms)
{
    // Once shown, the timer already runs with the old duration. Before that, 4000 with `ms` 1000
    // becomes 1000, but 500 stays 500.
    if (!shown_.isValid())
        duration_ = qMin(duration_, ms);
}

void SnackBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), background_);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawLine(rect().topLeft(), rect().topRight());
}
