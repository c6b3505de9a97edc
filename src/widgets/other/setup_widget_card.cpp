/*
 * Shows one setup as a card. Labels and buttons are child widgets in a row, while shadow,
 * gradient, pictures and border are painted by hand beneath them. The row's left margin keeps the
 * children off the picture area, so the layout and paintEvent() must go on using the same
 * constants. Pictures are asked from the image cache at each repaint, and its finished signal
 * brings in those that come late.
 */
#include "setup_widget_card.h"

#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"
#include "widgets/ui_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

SetupCard::SetupCard(SetupPtr setup, QWidget *trailing, bool highlighted, QWidget *parent)
    : QFrame(parent), setup_(std::move(setup)), trailing_(trailing), highlighted_(highlighted)
{
    setFixedHeight(kCardHeight + 2 * kMargin);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    // The texts begin 10 to the right of the picture area that paintEvent() fills.
    row->setContentsMargins(kMargin + kPictureWidth + 10, kMargin, kMargin + 10, kMargin);
    row->setSpacing(8);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    name_ = new QLabel(setup_->getHumanName());
    name_->setObjectName(QStringLiteral("name"));
    name_->setFont(Theme::font(1.5));
    car_ = new QLabel(setup_->getHumanCar());
    car_->setObjectName(QStringLiteral("car"));
    track_ = new QLabel(setup_->getHumanTrack());
    track_->setObjectName(QStringLiteral("track"));
    // Spread evenly over the card's height.
    texts->addStretch();
    for (auto *label : {name_, car_, track_}) {
        label->setTextFormat(Qt::PlainText);
        texts->addWidget(label);
        texts->addStretch();
    }
    row->addLayout(texts, 1);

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

    // The signal reports any finished picture, so a card repaints only for the address of its own
    // car or track.
    connect(&UiState::current().images(), &ImageCache::finished, this, [this](const QString &url) {
        if (setup_->carWidget.source == url || setup_->trackWidget.source == url)
            update();
    });
}

void SetupCard::examine()
{
    // The route's name carries no setup, so the setup is left in the shared state before the page
    // opens. Without a navigator it is stored and nothing opens.
    UiState::current().setupToExamine = setup_;
    if (auto *nav = Navigator::of(this))
        nav->open(QStringLiteral("/examineSetup"));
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

void SetupCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = cardRect();

    // Painted first, so that the card's body lies over the shadow.
    Theme::paintElevation(p, card, kRadius);

    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    // Runs from corner to corner. A card that is not highlighted has the same grey at both ends
    // and so looks flat.
    QLinearGradient gradient(card.bottomLeft(), card.topRight());
    gradient.setColorAt(0, backgroundBottomLeft());
    gradient.setColorAt(1, backgroundTopRight());
    p.fillPath(shape, gradient);

    // The pictures, clipped to the card's shape: the track image set 30 in from the left,
    // the car icon over it in a 60 by 60 box at 5, 5.
    p.save();
    p.setClipPath(shape);
    ImageCache &images = UiState::current().images();
    // Fits a picture into a box without distorting it. In a box 140 wide and 100 high, a 200 by
    // 100 picture becomes 140 by 70 and, centred vertically, moves down by 15. A missing picture
    // is skipped.
    const auto drawInto = [&](const QPixmap &pm, const QRectF &box, Qt::Alignment align) {
        if (pm.isNull())
            return;
        QSizeF size = pm.deviceIndependentSize();
        size.scale(box.size(), Qt::KeepAspectRatio);
        QRectF target(box.topLeft(), size);
        if (align & Qt::AlignVCenter)
            target.moveTop(box.top() + (box.height() - size.height()) / 2);
        // The source is measured in device pixels and the target in logical ones, so a high
        // resolution pixmap is still drawn whole.
        p.drawPixmap(target, pm, QRectF(pm.rect()));
    };
    const QRectF picture(card.left(), card.top(), kPictureWidth, card.height());
    drawInto(images.pixmap(setup_->trackWidget), picture.adjusted(30, 0, 0, 0),
             Qt::AlignLeft | Qt::AlignVCenter);
    drawInto(images.pixmap(setup_->carWidget),
             QRectF(picture.left() + 5, picture.top() + 5, 60, 60), Qt::AlignLeft | Qt::AlignTop);
    // Ends the clipping before the border is drawn.
    p.restore();

    if (highlighted_) {
        p.setPen(QPen(Theme::kGrey, 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide reaches 1 to each side of its line. Moving the line in by 1 keeps the
        // border inside the card, and the radius shrinks by 1 to follow the same curve.
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }
}
