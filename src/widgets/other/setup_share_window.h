// The sharing options of one published setup: who may borrow it, and the MoTeC logs other
// drivers sent for it, each with a download button.
#pragma once

#include "domain/setup.h"

#include <QWidget>
#include <functional>

class Navigator;

class SetupShareWindow : public QWidget {
    Q_OBJECT
public:
    explicit SetupShareWindow(SetupPtr setup, QWidget *parent = nullptr);

    const SetupPtr &setup() const { return setup_; }

    // Shows the window for `setup` as a dialog on top of `navigator`; a tap outside it
    // closes it. `onClosed` runs once it has closed, however it closed.
    static SetupShareWindow *open(Navigator &navigator, SetupPtr setup,
                                  std::function<void()> onClosed);

private:
    SetupPtr setup_;
};
