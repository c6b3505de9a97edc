/*
 * Stacks a bar of fixed height over a body that takes the rest of the page. The bar and the body
 * are replaced separately: the outer bar widget stays and only its content changes, while the body
 * sits directly in the page's layout.
 */
#include "page_frame.h"

#include "theme.h"
#include "widgets/controls/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PageFrame::PageFrame(QWidget *parent, bool transparent) : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    bar_ = new QWidget;
    bar_->setObjectName(QStringLiteral("topBar"));
    bar_->setFixedHeight(Theme::kBarHeight);
    auto *barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(bar_);
    // Keeps the bar at the top until there is a body; the first setBody() expects this stretch at
    // index 1.
    layout_->addStretch();
    if (!transparent) {
        Theme::fillBackground(this, Theme::kPage);
        Theme::fillBackground(bar_, Theme::kCard);
    }
}

void PageFrame::setTopBar(QWidget *bar)
{
    if (barContent_)
        barContent_->deleteLater();
    barContent_ = bar;
    if (bar)
        bar_->layout()->addWidget(bar);
}

void PageFrame::setTopBarShown(bool shown)
{
    bar_->setVisible(shown);
}

void PageFrame::setBody(QWidget *body)
{
    if (body_) {
        layout_->removeWidget(body_);
        // Deletion comes later, so the old body is hidden now to keep it from showing beside the
        // new one.
        body_->hide();
        body_->deleteLater();
    } else {
        // takeAt() hands over ownership of the item, so it has to be deleted here.
        delete layout_->takeAt(1); // the stretch that held the place
    }
    body_ = body;
    layout_->addWidget(body_, 1);
}

void PageFrame::showProgress()
{
    auto *waiting = new QWidget;
    auto *centre = new QVBoxLayout(waiting);
    centre->addWidget(new ProgressRing, 0, Qt::AlignCenter);
    setBody(waiting);
}

QWidget *PageFrame::titleBar(const QString &title)
{
    auto *label = new QLabel(title);
    label->setObjectName(QStringLiteral("title"));
    // Keeps a title with markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(22.0 / Theme::kTextSize));
    label->setContentsMargins(16, 0, 16, 0);
    return label;
}
