/*
 * Shows one log as a card: paintEvent() draws the background, track picture, car icon and border,
 * and the layout puts the texts, the figures and an optional trailing widget over them. The
 * figures label stays hidden until setFigures() brings the result of the read; a tap on it is
 * caught by eventFilter() and passed on as figuresTapped. Pictures come from the shared image
 * cache, whose finished signal makes the card paint again.
 */
#include "widgets/motec/motec_card.h"

#include "widgets/controls/elided_label.h"
#include "widgets/controls/image_cache.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"
#include "widgets/setups/setup_card.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

MotecCard::MotecCard(UiState &ui, MotecLogPtr log, QWidget *trailing, QWidget *parent)
    : QFrame(parent), ui_(ui), log_(std::move(log)), trailing_(trailing)
{
    setObjectName(QStringLiteral("motecCard"));
    setFixedHeight(kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    // The left margin spans the picture's width, so that the texts start to the right of what
    // paintEvent() draws there.
    row->setContentsMargins(kMargin + kPictureWidth + 10, kMargin, kMargin + 10, kMargin);
    row->setSpacing(8);

    // log_ must not be null; the parameter log has already been moved from.
    const SetupCard::Texts texts = SetupCard::texts(log_->getHumanName(), log_->getHumanCar(),
                                                    log_->getHumanTrack(), QStringLiteral("age"));
    age_ = texts.title;
    car_ = texts.car;
    track_ = texts.track;
    figures_ = new QLabel;
    figures_->setObjectName(QStringLiteral("figures"));
    figures_->setTextFormat(Qt::PlainText);
    figures_->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::kGreen.name()));
    // A QLabel has no click signal, so its mouse events are watched instead.
    figures_->installEventFilter(this);
    // Shown once the figures are known; until then the three texts share the height.
    figures_->hide();
    // Both go in before the column's last item: with 5 items the figures take index 4, then the
    // count is 6 and the stretch takes index 5, between the figures and that last item.
    texts.column->insertWidget(texts.column->count() - 1, figures_);
    texts.column->insertStretch(texts.column->count() - 1);
    row->addLayout(texts.column, 1);
    if (trailing_)
        row->addWidget(trailing_);

    // The signal comes for any url the cache loads, so cards that do not show the picture skip the
    // repaint.
    connect(&ui_.images(), &ImageCache::finished, this, [this](const QString &url) {
        if (log_->carWidget.source == url || log_->trackWidget.source == url)
            update();
    });
}

void MotecCard::setFigures(const std::optional<LapSummary> &summary)
{
    summary_ = summary;
    figuresRead_ = true;
    figures_->setText(LapSummary::figuresText(summary));
    figures_->show();
    // The same condition as in eventFilter(): the hand cursor and the tip must promise a tap only
    // where one is answered. An empty summary still shows its text.
    const bool chart = summary && summary->timedLaps() > 0;
    figures_->setCursor(chart ? Qt::PointingHandCursor : Qt::ArrowCursor);
    figures_->setToolTip(chart ? QStringLiteral("Show the lap times") : QString());
}

bool MotecCard::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the casts. The release reaches the label even when the pointer has
    // left it since the press, so the position check lets the user call off a tap by moving away.
    if (watched == figures_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        figures_->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()) &&
        summary_ && summary_->timedLaps() > 0) {
        emit figuresTapped();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

bool MotecCard::event(QEvent *event)
{
    // The age, car and track let the mouse through: the card shows their whole texts.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (SetupCard::showTextTip(this, {age_, car_, track_, nullptr}, help->pos(),
                                   help->globalPos()))
            return true;
    }
    return QFrame::event(event);
}

QRectF MotecCard::cardRect() const
{
    return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

void MotecCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    Theme::paintElevation(p, card, kRadius);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    QLinearGradient gradient(card.bottomLeft(), card.topRight());
    gradient.setColorAt(0, Theme::kGrey800);
    gradient.setColorAt(1, Theme::kGrey900);
    p.fillPath(shape, gradient);

    // The track image fills the 170 wide box at the left, the car icon lies over its left
    // part; both inside the card's rounded shape.
    p.save();
    // The clip lasts until restore(), so the border below is drawn without it.
    p.setClipPath(shape);
    ImageCache &images = ui_.images();
    const qreal ratio = devicePixelRatioF();
    const QRectF box(card.left(), card.top() + kBorder, kPictureWidth, card.height() - 2 * kBorder);
    // Null while the picture loads or after it failed; the card is then painted without it, and
    // this call has started the load if one was due.
    const QPixmap track = images.scaled(log_->trackWidget, box.size().toSize(), ratio);
    if (!track.isNull()) {
        // The picture keeps its proportions and may be smaller than the box, so it is centred. The
        // size is in logical units: 340 pixels at ratio 2 count as 170.
        const QSizeF size = track.deviceIndependentSize();
        p.drawPixmap(QPointF(box.left() + (box.width() - size.width()) / 2,
                             box.top() + (box.height() - size.height()) / 2),
                     track);
    }
    const QPixmap car = images.scaled(log_->carWidget, QSize(kCarIconSize, kCarIconSize), ratio);
    if (!car.isNull())
        p.drawPixmap(QPointF(card.left() + 5, card.top() + 5), car);
    p.restore();

    p.setPen(QPen(Theme::kGrey, kBorder));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path is moved in by 1 to draw the border further inside
    // the card; the radius shrinks by as much to keep the corners parallel.
    p.drawRoundedRect(card.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
}
