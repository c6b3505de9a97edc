/*
 * Holds one setup and shows itself as an 800 by 600 dialog on the navigator, which also receives
 * the caller's close callback.
 */
#include "setup_share_window.h"

#include "widgets/navigator.h"

SetupShareWindow::SetupShareWindow(SetupPtr setup, QWidget *parent)
    : QWidget(parent), setup_(std::move(setup))
{
}

SetupShareWindow *SetupShareWindow::open(Navigator &navigator, SetupPtr setup,
                                         std::function<void()> onClosed)
{
    // The setup is moved into the window; `setup` must not be used after this.
    auto *window = new SetupShareWindow(std::move(setup));
    navigator.showDialog(window, {.name = QStringLiteral("share"),
                                  .size = QSize(800, 600),
                                  .dismissible = true,
                                  .onClosed = std::move(onClosed)});
    return window;
}
