/*
 * Assembles the page once, in the constructor: a PageFrame whose top bar is a row of group icon
 * and navigation bar.
 */
#include "friends_view.h"

#include "widgets/controls/icons.h"
#include "widgets/frame/page_frame.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/title_general.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FriendsView::FriendsView(UiState &ui, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("/friends"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new PageFrame;

    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 0, 0);
    row->setSpacing(0);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("leadingIcon"));
    icon->setPixmap(Icons::pixmap(QStringLiteral("group"), Theme::kText, 24, devicePixelRatioF()));
    row->addWidget(icon);
    // Create is passed because it marks no tab; the stretch of 1 gives the bar the width that the
    // icon leaves.
    row->addWidget(new TitleGeneral(ui, VP::Create), 1);
    frame->setTopBar(bar);

    frame->setBody(new QWidget);
    layout->addWidget(frame);
}
