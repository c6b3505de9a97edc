// The application root: the window titled "Tuneshelf" in the dark theme, holding the stack
// of named routes, the first of which is the login screen.
#pragma once

#include "widgets/frame/ui_state.h"

#include <QMainWindow>

class AppState;
class Navigator;

class MyApp : public QMainWindow {
    Q_OBJECT
public:
    // `state`: the program's state, which outlives the window. `initialRoute`: the page
    // shown first.
    explicit MyApp(AppState &state, const QString &initialRoute = QStringLiteral("/login"),
                   QWidget *parent = nullptr);
    ~MyApp() override;

    Navigator *navigator() const { return navigator_; }
    UiState &ui() { return ui_; }

    // The size the window opens at on a screen whose free area is `available`: 1280 by 800
    // where that fits with the window's frame, less on a smaller screen, never less than the
    // window's minimum.
    static QSize openingSize(const QSize &available);
    static constexpr QSize kPreferredSize{1280, 800};
    static constexpr QSize kMinimumSize{900, 600};
    // Room for the frame and the title bar that the desktop adds around the window.
    static constexpr QSize kFrameAllowance{24, 48};

    // Adds every route of the program to `navigator`, its pages handed `ui`.
    static void addRoutes(Navigator &navigator, UiState &ui);

private:
    UiState ui_;
    Navigator *navigator_;
};
