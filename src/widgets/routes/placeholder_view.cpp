/*
 * Puts the title bar for the given page above an empty widget and takes the route as object name,
 * as the finished pages do.
 */
#include "placeholder_view.h"

#include "widgets/page_frame.h"
#include "widgets/title_general.h"

#include <QVBoxLayout>

PlaceholderView::PlaceholderView(VP currentPage, const QString &route, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(route);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new PageFrame;
    frame->setTopBar(new TitleGeneral(currentPage));
    frame->setBody(new QWidget);
    layout->addWidget(frame);
}
