// The dialog that picks the setup to compare with: the other setups of the same car that
// the program knows (local files, the user's cloud setups and the marketplace), each once,
// with name, track, owner and where it is; a search field narrows the list. Choosing one
// closes the dialog and hands the setup on.
#pragma once

#include "domain/setup.h"

#include <QWidget>
#include <functional>

class Navigator;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class UiState;

class CompareChooser : public QWidget {
    Q_OBJECT
public:
    using OnChosen = std::function<void(const SetupPtr &)>;

    CompareChooser(UiState &ui, SetupPtr setup, OnChosen onChosen, QWidget *parent = nullptr);

    // Shows a chooser for `setup` as a dialog on `navigator`.
    static CompareChooser *open(UiState &ui, Navigator &navigator, SetupPtr setup,
                                OnChosen onChosen);

    // The setups of the catalogue, the local scan and the marketplace with the car of
    // `setup`, without those equal to it, each once: those of its track first, then by name.
    static SetupList candidatesFor(UiState &ui, const Setup &setup);
    // Who shares the setup: its user name, "you" for the signed-in user and for files
    // without one.
    static QString ownerOf(UiState &ui, const Setup &setup);
    // Where the program has it: "local", "cloud", "marketplace", joined by ", ".
    static QString placeOf(UiState &ui, const Setup &setup);

    const SetupList &candidates() const { return candidates_; }
    // The candidates that the search leaves, in the order shown.
    const SetupList &shown() const { return shown_; }
    // The texts of a shown row: name, track, owner, place.
    QStringList rowTexts(int row) const;

    QLineEdit *searchField() const { return search_; }
    QTableView *table() const { return table_; }
    QPushButton *compareButton() const { return compare_; }
    QPushButton *cancelButton() const { return cancel_; }
    // Says that there is nothing to choose (no candidates, or none that matches).
    QLabel *emptyNote() const { return empty_; }

    // Closes the dialog and hands `setup` on.
    void choose(const SetupPtr &setup);

private:
    void filter();
    void chooseSelected();

    UiState &ui_;
    SetupPtr setup_;
    OnChosen onChosen_;
    SetupList candidates_;
    SetupList shown_;
    QLineEdit *search_;
    QTableView *table_;
    QStandardItemModel *model_;
    QPushButton *compare_;
    QPushButton *cancel_;
    QLabel *empty_;
    bool chosen_ = false;
};
