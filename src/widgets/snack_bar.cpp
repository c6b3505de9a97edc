/*
 * A bar that counts its display time from start() instead of from its construction, so it can wait
 * for its turn without losing any. When the time is up it only emits timedOut(). The
 * "refreshing..." bar adds a close function that keeps the bar visible for a minimum time.
 */
#include "snack_bar.h"

#include "icons.h"
#include "navigator.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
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
    // A repeated call while the time runs doesn't extend it.
    if (!timer_.isActive()) {
        shown_.start();
        timer_.start(duration_);
    }
}

void SnackBar::shortenTo(int ms)
{
    // Works only before start(), which reads the duration once, and never lengthens it.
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

std::function<std::function<void()>()> SnackBar::refreshingOn(Navigator *navigator)
{
    // The navigator may be gone by the time the function is called; the result is then an empty
    // function, which the caller must test.
    return [nav = QPointer<Navigator>(navigator)]() -> std::function<void()> {
        return nav ? showRefreshing(nav) : std::function<void()>{};
    };
}

std::function<void()> SnackBar::showRefreshing(Navigator *navigator)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("refreshing"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(
        Icons::pixmap(QStringLiteral("refresh"), Theme::kText, 20, navigator->devicePixelRatioF()));
    auto *text = new QLabel(QStringLiteral("refreshing..."));
    QPalette p = text->palette();
    p.setColor(QPalette::WindowText, Theme::kText);
    text->setPalette(p);
    layout->addWidget(icon);
    layout->addWidget(text);
    // Not the page colour: on the page colour the bar would not be seen at all.
    const auto close = navigator->showSnackBar(row, Theme::kGrey800, kDefaultDuration);
    // Relies on showSnackBar() having put the row directly into its bar.
    const QPointer<SnackBar> bar = qobject_cast<SnackBar *>(row->parentWidget());
    return [close, bar] {
        if (!bar)
            return;
        const qint64 shown = bar->shownFor();
        if (shown < 0)
            bar->shortenTo(kMinimumRefreshing); // still waiting for its turn
        else if (shown < kMinimumRefreshing)
            QTimer::singleShot(kMinimumRefreshing - shown, bar, close);
        else
            close();
    };
}
