// The page behind "/compareSetups": two setups side by side, one row per value in the first
// setup's order under the headings of their groups, both values, and the rows that differ
// marked with "≠" and a tint. At the top: how many values differ and the switch "Only
// differences". Read-only, like the examine page; "Back", Esc, Alt+Left and the mouse's back
// button return to it.
#pragma once

#include "domain/setup.h"
#include "logic/setup_diff.h"

#include <QWidget>

class BackPaths;
class PageFrame;
class QAbstractTableModel;
class QLabel;
class QTableView;
class QToolButton;
class ToggleSwitch;
class UiState;

class CompareSetupsView : public QWidget {
    Q_OBJECT
public:
    // Compares the two setups as they are now.
    CompareSetupsView(UiState &ui, SetupPtr first, SetupPtr second, QWidget *parent = nullptr);

    const SetupPtr &first() const { return first_; }
    const SetupPtr &second() const { return second_; }
    const SetupDiff &diff() const { return *diff_; }

    // "{n} of {total} values differ", or why the two cannot be compared.
    QLabel *countLabel() const { return count_; }
    ToggleSwitch *onlyDifferencesSwitch() const { return switch_; }
    bool onlyDifferences() const { return onlyDifferences_; }
    void setOnlyDifferences(bool on);
    QTableView *table() const { return table_; }
    QToolButton *backButton() const { return back_; }
    // Shown instead of the table when there is nothing to list.
    QLabel *notice() const { return notice_; }

    // The rows of diff() shown now, as indexes into diff().rows(), in order.
    QList<int> shownRows() const;

    // Table columns.
    enum Column { MarkerColumn, ValueColumn, FirstColumn, SecondColumn };
    // A table line's row of diff(), or -1 for a heading.
    static constexpr int kRowRole = Qt::UserRole + 1;

private:
    QWidget *header();
    void refill();

    UiState &ui_;
    SetupPtr first_;
    SetupPtr second_;
    // Shared with the table's model, which may outlive the members of this page.
    std::shared_ptr<const SetupDiff> diff_;
    bool onlyDifferences_ = false;
    PageFrame *frame_;
    QLabel *count_ = nullptr;
    ToggleSwitch *switch_ = nullptr;
    BackPaths *backPaths_ = nullptr;
    QToolButton *back_ = nullptr;
    QTableView *table_ = nullptr;
    QAbstractTableModel *model_ = nullptr;
    QLabel *notice_ = nullptr;
};
