/*
 * Covers its area with a scrim, centres a rounded box holding the content on it, and reports a tap
 * beside the box. The box is placed at construction and again on each resize; a tap is judged from
 * a press and its release together.
 */
#include "modal_layer.h"

#include "theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The dialog's box: the page colour on rounded corners.
class DialogBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), ModalLayer::kRadius, ModalLayer::kRadius);
        p.fillPath(path, Theme::kPage);
    }
};

} // namespace

ModalLayer::ModalLayer(QWidget *content, QSize boxSize, QWidget *parent)
    : QWidget(parent), content_(content), box_(new DialogBox(this)), boxSize_(boxSize)
{
    auto *layout = new QVBoxLayout(box_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    // No background is filled in first, so the scrim is painted over what lies beneath the layer.
    setAttribute(Qt::WA_NoSystemBackground);
    place();
}

QRect ModalLayer::boxGeometry() const
{
    QSize size = boxSize_.isValid() ? boxSize_ : box_->sizeHint();
    const QSize room = this->size() - QSize(2 * kInset, 2 * kInset);
    // A layer smaller than its two insets would give a negative room, so that is raised to zero. A
    // box of 400 by 300 that fits a layer of 800 by 600 lands at (200, 150).
    size = size.boundedTo(room.expandedTo(QSize(0, 0)));
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void ModalLayer::place()
{
    box_->setGeometry(boxGeometry());
}

void ModalLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::kScrim);
}

void ModalLayer::resizeEvent(QResizeEvent *)
{
    place();
}

void ModalLayer::mousePressEvent(QMouseEvent *event)
{
    pressedOutside_ = !box_->geometry().contains(event->position().toPoint());
    event->accept();
}

void ModalLayer::mouseReleaseEvent(QMouseEvent *event)
{
    const bool outside = !box_->geometry().contains(event->position().toPoint());
    event->accept();
    // A drag that starts in the box and ends beside it does not count as a tap.
    if (pressedOutside_ && outside) {
        pressedOutside_ = false;
        emit tappedOutside();
    }
}
