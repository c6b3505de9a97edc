/*
 * Draws one setup as a card of fixed height. The texts, the examine button and the optional
 * trailing widget are children in one row; the shadow, background, border and pictures are painted
 * beneath them. Painting reads setup_ and highlighted_ afresh, so a change to either needs an
 * update() to show. The static helpers take what they need as arguments, so other widgets can use
 * them without a SetupCard.
 */
#include "widgets/setups/setup_card.h"

#include "widgets/controls/elided_label.h"
#include "widgets/controls/icons.h"
#include "widgets/controls/image_cache.h"
#include "widgets/examine/examine_setup_view.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

// Equal stretches above, between and below the labels keep the gaps even. The labels and the
// column are created without a parent: they are the caller's until it adds the column to a
// widget's layout.
SetupCard::Texts SetupCard::texts(const QString &title, const QString &car, const QString &track,
                                  const QString &titleName)
{
    Texts t{new ElidedLabel(title), new ElidedLabel(car), new ElidedLabel(track), new QVBoxLayout};
    t.title->setObjectName(titleName);
    t.title->setFont(Theme::font(1.5));
    t.car->setObjectName(QStringLiteral("car"));
    t.track->setObjectName(QStringLiteral("track"));
    t.column->setSpacing(0);
    t.column->addStretch();
    for (ElidedLabel *label : {t.title, t.car, t.track}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        t.column->addWidget(label);
        t.column->addStretch();
    }
    return t;
}

// Each label's rectangle is translated into the card's coordinates, so the labels must be
// descendants of the card. Texts::column is not read: event() passes null for it.
bool SetupCard::showTextTip(const QWidget *card, const Texts &texts, const QPoint &pos,
                            const QPoint &globalPos)
{
    for (ElidedLabel *label : {texts.title, texts.car, texts.track}) {
        const QRect area(label->mapTo(card, QPoint(0, 0)), label->size());
        if (area.contains(pos) && !label->toolTip().isEmpty()) {
            QToolTip::showText(globalPos, label->toolTip(), label);
            return true;
        }
    }
    return false;
}

bool SetupCard::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (showTextTip(this, {name_, car_, track_, nullptr}, help->pos(), help->globalPos()))
            return true;
        // No label with a tip is under the mouse: a tip still showing is hidden, and ignoring the
        // event lets Qt offer it to the parent widget.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QFrame::event(event);
}

// The setup must not be null. It is moved into setup_ before the body runs, so the body must read
// setup_ and not the parameter. The row makes the trailing widget a child of the card, which then
// owns it.
SetupCard::SetupCard(UiState &ui, SetupPtr setup, QWidget *trailing, bool highlighted,
                     QWidget *parent)
    : QFrame(parent), ui_(ui), setup_(std::move(setup)), trailing_(trailing),
      highlighted_(highlighted)
{
    setFixedHeight(kCardHeight + 2 * kMargin);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    // The left margin keeps the row clear of the painted pictures: 10 + 170 + 10 starts the texts
    // 190 in from the widget's edge.
    row->setContentsMargins(kMargin + kPictureWidth + 10, kMargin, kMargin + 10, kMargin);
    row->setSpacing(8);

    const Texts texts = SetupCard::texts(setup_->getHumanName(), setup_->getHumanCar(),
                                         setup_->getHumanTrack(), QStringLiteral("name"));
    name_ = texts.title;
    car_ = texts.car;
    track_ = texts.track;
    row->addLayout(texts.column, 1);

    examine_ = new QToolButton;
    examine_->setObjectName(QStringLiteral("examine"));
    examine_->setText(QStringLiteral("Examine"));
    examine_->setIcon(Icons::icon(QStringLiteral("info"), Theme::kText));
    examine_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    examine_->setAutoRaise(true);
    examine_->setCursor(Qt::PointingHandCursor);
    connect(examine_, &QToolButton::clicked, this, &SetupCard::examine);
    row->addWidget(examine_);

    if (trailing_)
        row->addWidget(trailing_);

    // setup_ is read when the signal comes, so a reused card reacts to the pictures of the setup
    // it shows now.
    connect(&ui_.images(), &ImageCache::finished, this, [this](const QString &url) {
        if (setup_->carWidget.source == url || setup_->trackWidget.source == url)
            update();
    });
}

void SetupCard::setSetup(SetupPtr setup, bool highlighted)
{
    // Pointers are compared: the same object again leaves the labels alone, while the repaint
    // below still shows a changed highlight.
    if (setup != setup_) {
        setup_ = std::move(setup);
        name_->setText(setup_->getHumanName());
        car_->setText(setup_->getHumanCar());
        track_->setText(setup_->getHumanTrack());
    }
    highlighted_ = highlighted;
    update();
}

void SetupCard::examine()
{
    examineSetup(ui_, this, setup_);
}

void SetupCard::examineSetup(UiState &ui, const QWidget *from, SetupPtr setup)
{
    if (auto *nav = Navigator::of(from))
        nav->open(QStringLiteral("/examineSetup"), new ExamineSetupView(ui, std::move(setup)));
}

QRectF SetupCard::cardRect() const
{
    return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QColor SetupCard::backgroundBottomLeft() const
{
    return highlighted_ ? Theme::kGrey800 : Theme::kGrey900;
}

QColor SetupCard::backgroundTopRight() const
{
    return Theme::kGrey900;
}

QPixmap SetupCard::background() const
{
    // Cards of a list share their size: their frame is drawn once and reused.
    const qreal ratio = devicePixelRatioF();
    const QString key =
        QStringLiteral("%1x%2|%3@%4").arg(width()).arg(height()).arg(highlighted_).arg(ratio);
    return ImageCache::drawn(ImageCache::Drawn::CardFrame, key, [&] {
        QPixmap pm(size() * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card = cardRect();
        Theme::paintElevation(p, card, kRadius);
        QPainterPath shape;
        shape.addRoundedRect(card, kRadius, kRadius);
        QLinearGradient gradient(card.bottomLeft(), card.topRight());
        gradient.setColorAt(0, backgroundBottomLeft());
        gradient.setColorAt(1, backgroundTopRight());
        p.fillPath(shape, gradient);
        if (highlighted_) {
            // A pen 2 wide straddles its path, so the path runs 1 inside the card and the stroke
            // ends at the card's edge; the radius shrinks to 14 to match.
            p.setPen(QPen(Theme::kGrey, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(card.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
        }
        // The painter must let go of the pixmap before it is returned.
        p.end();
        return pm;
    });
}

void SetupCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, background());

    // The pictures lie inside the card's rounded shape: the track image set 30 in from the
    // left, the car icon over it in a 60 by 60 box at 5, 5 (inside the corner's curve).
    const QRectF card = cardRect();
    ImageCache &images = ui_.images();
    const qreal ratio = devicePixelRatioF();
    const int inset = borderWidth();
    // The pictures leave the border free at the top and bottom: the track box is 140 by 96 on a
    // highlighted card and 140 by 100 on a plain one.
    const QRectF picture(card.left(), card.top() + inset, kPictureWidth, card.height() - 2 * inset);
    const QRectF trackBox = picture.adjusted(30, 0, 0, 0);
    const QPixmap track = images.scaled(setup_->trackWidget, trackBox.size().toSize(), ratio);
    if (!track.isNull()) {
        // The size in logical units centres the image vertically: one 80 high in a box of 100
        // starts 10 down.
        const QSizeF size = track.deviceIndependentSize();
        p.drawPixmap(
            QPointF(trackBox.left(), trackBox.top() + (trackBox.height() - size.height()) / 2),
            track);
    }
    const QPixmap car = images.scaled(setup_->carWidget, QSize(60, 60), ratio);
    if (!car.isNull())
        p.drawPixmap(QPointF(card.left() + 5, card.top() + 5), car);
}
