// Small helpers for driving the real widgets offscreen.
#pragma once

#include "widgets/frame/navigator.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QComboBox>
#include <QTest>
#include <QWidget>

namespace gui {

// Points the program at `url` while it lives.
class ServiceUrl {
public:
    explicit ServiceUrl(const QString &url) : old_(qgetenv("TUNESHELF_SERVICE_URL"))
    {
        qputenv("TUNESHELF_SERVICE_URL", url.toUtf8());
    }
    ~ServiceUrl()
    {
        if (old_.isNull())
            qunsetenv("TUNESHELF_SERVICE_URL");
        else
            qputenv("TUNESHELF_SERVICE_URL", old_);
    }

private:
    QByteArray old_;
};

// A left click in the middle of `widget` (or at `at`).
inline void click(QWidget *widget, QPoint at = {})
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

// Picks `label` in the menu as a person does: opens the popup and taps the entry.
inline void pick(QComboBox *menu, const QString &label)
{
    menu->showPopup();
    QAbstractItemView *list = menu->view();
    QTRY_VERIFY(list->isVisible());
    const QModelIndex entry = list->model()->index(menu->findText(label), 0);
    list->scrollTo(entry);
    click(list->viewport(), list->visualRect(entry).center());
}

// A tap on the dimmed barrier of the top-most dialog, outside its box.
inline void tapOutsideDialog(Navigator *nav)
{
    QWidget *layer = nav->entryOf(nav->top());
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(3, 3));
}

inline bool waitForTop(Navigator *nav, const QString &route, int ms = 10000)
{
    return QTest::qWaitFor([&] { return nav->routeNames().endsWith(route); }, ms);
}

} // namespace gui

#include <QBuffer>
#include <QImage>

namespace gui {

// A PNG of one colour.
inline QByteArray png(const QColor &colour, QSize size = QSize(64, 64))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace gui
