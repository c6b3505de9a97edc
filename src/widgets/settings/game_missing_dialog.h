// Tells that the game's folders were not found: leave the program, or go to the settings
// to choose the Setups folder. A tap beside it closes it without anything else.
#pragma once

#include <QWidget>

class QPushButton;

class GameMissingDialog : public QWidget {
    Q_OBJECT
public:
    explicit GameMissingDialog(QWidget *parent = nullptr);

    QPushButton *leaveButton() const { return leave_; }
    QPushButton *settingsButton() const { return settings_; }

signals:
    void leaveApp();
    void goToSettings();

private:
    QPushButton *leave_;
    QPushButton *settings_;
};
