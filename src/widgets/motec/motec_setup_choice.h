// The choice of the setup a MoTeC log was driven with: the catalogue's setups of the log's
// car and track, the user's own marked "YOUR SETUP" and the ones other users share with a
// "Select" tile that goes on to the confirmation. The setups are listed as every setup page
// lists them (SetupListView): cards only for the rows in view.
#pragma once

#include "domain/motec_log.h"
#include "domain/setup.h"

#include <QWidget>

class Navigator;
class SetupCard;
class SetupListView;
class Switcher;
class UiState;

class MotecSetupChoice : public QWidget {
    Q_OBJECT
public:
    MotecSetupChoice(UiState &ui, MotecLogPtr log, QWidget *parent = nullptr);

    // Shows the dialog for `log` on top of `navigator`; a tap outside it closes it.
    static MotecSetupChoice *open(UiState &ui, Navigator &navigator, MotecLogPtr log);

    // The catalogue's merged setups of the log's track and car, in the catalogue's order.
    static SetupList candidates(UiState &ui, const Motec_log &log);

    const MotecLogPtr &log() const { return log_; }
    const SetupList &setups() const { return setups_; }
    // The cards in view, top to bottom.
    QList<SetupCard *> cards() const;
    SetupListView *list() const { return list_; }
    // The "Select" tile of the card of `index` while it is in view; null for the user's own
    // setups.
    Switcher *selectTile(int index) const;

    // Closes this dialog and asks to confirm `setup` for the log.
    void select(const SetupPtr &setup);

    static constexpr QSize kSize{700, 900};
    static constexpr int kTrailingWidth = 200;

private:
    class Trailing;
    void bindTrailing(Trailing *trailing, const SetupPtr &setup);

    UiState &ui_;
    MotecLogPtr log_;
    SetupList setups_;
    SetupListView *list_;
};
