/*
 * Saves pictures of widgets as PNG files and tallies what went wrong. The output folder and the
 * tally are file-level state shared by these functions, so setOutDir has to run before the first
 * picture. A failure is printed to stderr and counted rather than thrown, which lets a run go on
 * and judge the total at its end.
 */
#include "app/screenshot_support.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <iostream>

namespace Shots {

namespace {

QString g_out;
int g_failures = 0;

} // namespace

void setOutDir(const QString &dir)
{
    g_out = dir;
}

int failures()
{
    return g_failures;
}

void settle(int ms)
{
    QTest::qWait(ms);
}

bool waitFor(const std::function<bool()> &condition, int ms)
{
    // Runs the event loop while waiting and returns as soon as the condition holds; false means
    // the time ran out.
    return QTest::qWaitFor(condition, ms);
}

void shoot(QWidget *widget, const QString &name)
{
    // Lets pending layouts and timers run before the grab, which would otherwise show an older
    // state.
    settle();
    const QString file = g_out + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!widget->grab().save(file)) {
        std::cerr << "screenshots: could not write " << file.toStdString() << "\n";
        ++g_failures;
        return;
    }
    std::cout << file.toStdString() << "\n";
}

void shootNow(QWidget *widget, const QString &name)
{
    const QString file = g_out + QLatin1Char('/') + name + QStringLiteral(".png");
    // Styles and palettes arrive with the posted polish requests; nothing else may run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    widget->ensurePolished();
    if (!widget->grab().save(file)) {
        std::cerr << "screenshots: could not write " << file.toStdString() << "\n";
        ++g_failures;
        return;
    }
    std::cout << file.toStdString() << "\n";
}

void fail(const QString &what)
{
    std::cerr << "screenshots: " << what.toStdString() << "\n";
    ++g_failures;
}

TitleGeneral *barOf(Navigator *nav)
{
    return nav->topPage() ? nav->topPage()->findChild<TitleGeneral *>() : nullptr;
}
} // namespace Shots
