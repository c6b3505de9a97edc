// The settings dialog: a header with "SETTINGS" and a close button over the settings view.
// A tap outside closes it too.
#pragma once

#include <QWidget>
#include <functional>

class QToolButton;
class SettingsView;
class UiState;

class SettingsDialog : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDialog(UiState &ui, QWidget *parent = nullptr);

    QToolButton *closeButton() const { return close_; }
    SettingsView *view() const { return view_; }

    // Opens this dialog over the page of `context`; `onDispose` runs once it has closed,
    // however it closed. The program puts it in UiState::showSettings for the pieces that
    // every page shares (the navigation bar).
    static void show(UiState &ui, QWidget *context, std::function<void()> onDispose = {});

private:
    QToolButton *close_;
    SettingsView *view_;
};
