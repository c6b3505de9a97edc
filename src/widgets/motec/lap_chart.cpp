/*
 * Draws the timed laps of a log as bars with two guide lines and the best lap marked. The
 * constructor derives the time range floorMs_ to topMs_ from the laps, and barRect() and
 * paintEvent() map times into plotRect() with that same range, so bars, lines and labels agree.
 * Bars are counted from 0 while the first timed lap is number 2 in the log, hence the shifts by 2.
 */
#include "lap_chart.h"

#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"

#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kPad = 20;
constexpr int kHeader = 48;
constexpr int kAxisWidth = 80;
constexpr int kFooter = 28;

} // namespace

LapChart::LapChart(LapSummary summary, QString title, QWidget *parent)
    : QWidget(parent), summary_(std::move(summary)), title_(std::move(title))
{
    setObjectName(QStringLiteral("lapChart"));
    setMinimumSize(360, 240);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("close"));
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->closeEntryOf(this);
    });

    // The bars stand on a floor under the fastest lap, so that the differences between laps
    // show; the slowest lap reaches the top.
    if (!summary_.timesMs.isEmpty()) {
        const auto [lo, hi] =
            std::minmax_element(summary_.timesMs.cbegin(), summary_.timesMs.cend());
        // Laps of 100000 and 104000 ms give a spread of 4000, a floor of 98000 and a top of
        // 104400. The minimum of 1000 keeps the top above the floor when all laps are equal;
        // without laps the defaults 0 and 1 do, as both are divided by.
        const qint64 spread = std::max<qint64>(*hi - *lo, 1000);
        floorMs_ = std::max<qint64>(0, *lo - spread / 2);
        topMs_ = *hi + spread / 10;
    }
}

LapChart *LapChart::open(Navigator &navigator, const LapSummary &summary, const QString &title)
{
    auto *chart = new LapChart(summary, title);
    navigator.showDialog(chart, {.name = QStringLiteral("lap-chart"), .size = kSize});
    return chart;
}

int LapChart::bestIndex() const
{
    // Timed laps are the log's laps from 2 on.
    const int index = summary_.bestLap - 2;
    // Best lap 5 is bar 3; a number outside the timed laps marks no bar.
    return summary_.hasBest() && index >= 0 && index < summary_.timedLaps() ? index : -1;
}

QRectF LapChart::plotRect() const
{
    // At 720x420 this is 600x304 with its corner at (100, 68).
    return QRectF(kPad + kAxisWidth, kPad + kHeader, width() - 2 * kPad - kAxisWidth,
                  height() - 2 * kPad - kHeader - kFooter);
}

QRectF LapChart::barRect(int index) const
{
    const int count = summary_.timedLaps();
    // Also ensures that count is not zero in the division below.
    if (index < 0 || index >= count)
        return {};
    const QRectF plot = plotRect();
    const qreal slot = plot.width() / count;
    // In a plot 600 wide, 20 laps get slots of 30 with a gap of 7.5; 10 laps get slots of 60,
    // where the gap stops at 12.
    const qreal gap = std::min<qreal>(slot * 0.25, 12);
    const qint64 ms = std::clamp(summary_.timesMs[index], floorMs_, topMs_);
    const qreal h = plot.height() * qreal(ms - floorMs_) / qreal(topMs_ - floorMs_);
    return QRectF(plot.left() + index * slot + gap / 2, plot.bottom() - h, slot - gap, h);
}

void LapChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Theme::kCard);
    // Placed before the title is drawn, because the title's width is what the button leaves free.
    close_->move(width() - kPad - close_->sizeHint().width(), kPad);
    close_->resize(close_->sizeHint());

    p.setPen(Theme::kText);
    p.setFont(Theme::font(1.3));
    p.drawText(QRect(kPad, kPad, width() - 3 * kPad - close_->width(), kHeader - 8),
               Qt::AlignLeft | Qt::AlignVCenter, title_);

    const QRectF plot = plotRect();
    // Two guide lines with their times: the slowest lap's and the floor's.
    p.setFont(Theme::font(0.9));
    // Same mapping as in barRect(): topMs_ lands on the plot's upper edge, floorMs_ on its lower
    // one.
    for (const qint64 ms : {topMs_, floorMs_}) {
        const qreal y =
            plot.bottom() - plot.height() * qreal(ms - floorMs_) / qreal(topMs_ - floorMs_);
        p.setPen(QPen(Theme::kGrey800, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Theme::kSecondaryText);
        p.drawText(QRectF(kPad, y - 10, kAxisWidth - 8, 20), Qt::AlignRight | Qt::AlignVCenter,
                   LapSummary::lapTimeText(ms));
    }

    const int best = bestIndex();
    const int count = summary_.timedLaps();
    // Lap numbers under the bars; with many laps only every few.
    const int every = std::max(1, int(std::ceil(count * 28.0 / std::max(plot.width(), 1.0))));
    // With 40 laps in a plot 600 wide, every is 2, so laps 2, 4, 6 and so on get a number, and the
    // best lap in any case.
    for (int i = 0; i < count; ++i) {
        const QRectF bar = barRect(i);
        p.setPen(Qt::NoPen);
        p.setBrush(i == best ? Theme::kGreen : Theme::kGrey);
        p.drawRoundedRect(bar, 3, 3);
        p.setPen(Theme::kSecondaryText);
        if (i == best || i % every == 0)
            p.drawText(QRectF(bar.center().x() - 20, plot.bottom() + 4, 40, kFooter - 4),
                       Qt::AlignHCenter | Qt::AlignTop, QString::number(i + 2));
    }
    // Drawn after the loop, so that taller bars beside the best one do not cover its time.
    if (best >= 0) {
        const QRectF bar = barRect(best);
        p.setPen(Theme::kGreen);
        p.setFont(Theme::font(1.0, QFont::Bold));
        p.drawText(QRectF(bar.center().x() - 60, bar.top() - 22, 120, 20),
                   Qt::AlignHCenter | Qt::AlignBottom,
                   QStringLiteral("best ") + LapSummary::lapTimeText(summary_.bestMs));
    }
}
