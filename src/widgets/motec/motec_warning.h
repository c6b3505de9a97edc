// The warning shown before the MoTeC page is used for the first time. A tap outside does
// not close it; one of its two tiles does.
#pragma once

#include <QWidget>

class Switcher;
class UiState;

class MotecWarning : public QWidget {
    Q_OBJECT
public:
    explicit MotecWarning(UiState &ui, QWidget *parent = nullptr);

    Switcher *agreeTile() const { return agree_; }
    Switcher *leaveTile() const { return leave_; }

private:
    // Saves the agreement and puts a fresh MoTeC page in the dialog's place.
    void agree();
    // Puts My Setups in the dialog's place.
    void leave();

    UiState &ui_;
    Switcher *agree_;
    Switcher *leave_;
};
