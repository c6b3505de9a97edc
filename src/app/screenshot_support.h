// What the screenshot program's pictures share: where they go, taking one, waiting, and
// counting what went wrong.
#pragma once

#include "widgets/frame/navigator.h"
#include "widgets/frame/title_general.h"

#include <QString>
#include <functional>

class QWidget;

namespace Shots {

void setOutDir(const QString &dir);
// How many pictures or steps went wrong.
int failures();

void settle(int ms = 60);
bool waitFor(const std::function<bool()> &condition, int ms = 15000);
void shoot(QWidget *widget, const QString &name);
// Without letting the event loop run first.
void shootNow(QWidget *widget, const QString &name);
void fail(const QString &what);

template <typename T> T *topAs(Navigator *nav)
{
    return qobject_cast<T *>(nav->top());
}

TitleGeneral *barOf(Navigator *nav);

} // namespace Shots
