// The page behind "/examineSetup": a read-only listing of one setup file's values. Below the
// navigation bar a scrolling list at the left edge shows the groups of "basicSetup" and
// then those of "advancedSetup", each with its values as "{name} : {value}". The list is 200
// wide, or as much wider as its longest value's line needs (up to 520), so that a value stays
// on one row. Beside it stand a way back, the setup's name, car, track and owner, and the
// "Compare with…" action. Esc, Alt+Left and the mouse's back button close the page. A file that
// cannot be listed gets a sentence saying why.
#pragma once

#include "domain/setup.h"
#include "logic/setup_listing.h"

#include <QWidget>

class PageFrame;
class QLabel;
class BackPaths;
class QListView;
class QToolButton;
class Switcher;
class UiState;

class ExamineSetupView : public QWidget {
    Q_OBJECT
public:
    // Shows `setup` as it is now (nothing to show without one).
    ExamineSetupView(UiState &ui, SetupPtr setup, QWidget *parent = nullptr);

    const SetupPtr &setup() const { return setup_; }
    const SetupListing &listing() const { return listing_; }
    QListView *list() const { return list_; }
    // The sentence shown when the setup cannot be listed or compared; hidden otherwise.
    QLabel *notice() const { return notice_; }
    // Present only for a setup that can be compared.
    Switcher *compareTile() const { return compare_; }
    // Closes the page, as Esc, Alt+Left and the mouse's back button do.
    QToolButton *backButton() const { return backButton_; }

    // The chooser of the setup to compare with, as a dialog over this page.
    void openChooser();

    static constexpr int kListWidth = 200;
    static constexpr int kMaxListWidth = 520;

private:
    void redraw();
    QWidget *details();

    UiState &ui_;
    SetupPtr setup_;
    SetupListing listing_;
    PageFrame *frame_;
    QListView *list_ = nullptr;
    QLabel *notice_ = nullptr;
    Switcher *compare_ = nullptr;
    BackPaths *back_ = nullptr;
    QToolButton *backButton_ = nullptr;
};
