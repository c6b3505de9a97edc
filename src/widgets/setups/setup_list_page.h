// A page that lists setups: the navigation bar, the heading with the search field, the
// car and track filters and the sort menu, and the list of cards with their tiles. It
// follows the catalogue: whenever the catalogue changes (a load ends, whoever started it),
// it filters and draws again, so what it shows is never an old copy. The taps on its tiles
// go to the window's SetupActions, which shows the tapped tile busy until the answer. My
// Setups and the Marketplace are the two kinds.
#pragma once

#include "domain/setup.h"
#include "logic/data_handler.h"
#include "logic/setup_filter.h"
#include "widgets/controls/switcher.h"
#include "widgets/frame/vp.h"
#include "widgets/setups/badge_row.h"
#include "widgets/setups/setup_actions.h"
#include "widgets/setups/setup_list_header.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class PageFrame;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SetupListView;
class TitleGeneral;
class UiState;

class SetupListPage : public QWidget {
    Q_OBJECT
public:
    // The page's state.
    SetupList shownSetups() const { return shownSetups_.toList(); }
    const QString &searchText() const { return header_->searchText(); }
    const QString &carFilter() const { return header_->carFilter(); }
    const QString &trackFilter() const { return header_->trackFilter(); }
    const QString &sortBy() const { return header_->sortBy(); }

    // What a person sees and uses.
    TitleGeneral *titleBar() const { return bar_; }
    SetupListHeader *header() const { return header_; }
    QLabel *heading() const { return header_->heading(); }
    QLineEdit *searchField() const { return header_->searchField(); }
    QComboBox *carMenu() const { return header_->carMenu(); }
    QComboBox *trackMenu() const { return header_->trackMenu(); }
    QToolButton *sortButton() const { return header_->sortButton(); }
    SetupListView *list() const { return list_; }
    // Shown instead of the list when the search and the filters leave nothing of a list
    // that has setups: it says so and offers to clear them.
    QWidget *noMatchView() const { return noMatch_; }
    QLabel *noMatchText() const { return noMatchText_; }
    QPushButton *clearFiltersButton() const { return clearFilters_; }
    // Whether the last filtering left nothing because of the search and the filters.
    bool isNoMatch() const { return noMatchShown_; }
    // The tiles of the card on screen that shows `setup`, or null.
    BadgeRow *badgesFor(const Setup &setup) const;

    // The sort menu's three entries ("shared", "installed", "name").
    void pickSort(const QString &value) { header_->pickSort(value); }
    void pickCar(const QString &value) { header_->pickCar(value); }
    void pickTrack(const QString &value) { header_->pickTrack(value); }

    // The taps of a card's tiles. Sharing opens the share window of `setup` over the window,
    // unless sharing cannot run now; the page's reload follows its closing.
    void shareSetup(SetupPtr setup);
    QCoro::Task<void> installSetup(SetupPtr setup);
    QCoro::Task<void> uninstall(SetupPtr setup);

    // Rebuilds shownSetups from the page's list of the catalogue and the filters.
    void filterUpdate();
    // Sorts shownSetups and shows it.
    void redraw();
    // The page's reload; the page draws again when the catalogue says it changed.
    QCoro::Task<void> updateSetupCache();
    // Run by the navigation bar when the settings dialog has closed.
    void onSettingsClosed();

    // Search texts built per idle step.
    static constexpr int kPrepareStep = 2000;

protected:
    SetupListPage(UiState &ui, VP page, const QString &heading, QWidget *parent = nullptr);

    // The catalogue's list that the page filters.
    virtual SetupList source() const = 0;
    // Narrows the filtered rows further (the Marketplace hides installed setups).
    virtual SetupRows narrow(SetupRows rows) { return rows; }
    // Fills the three slots of a card's tiles.
    virtual void bindTiles(BadgeRow *row, const SetupPtr &setup, bool animate) = 0;
    virtual bool highlighted(const Setup &setup) const = 0;
    // After the list was shown (the Marketplace shows its empty view instead of an empty
    // list).
    virtual void shown() {}
    // Where the page's list of the service came from.
    virtual ListSource sourceKind() const = 0;

    // The heading above `listArea`, in a column with the page's margins.
    QWidget *column(QWidget *listArea);
    // The first filtering and drawing, once the page is built.
    void start();

    SetupActions::Page actionPage() const;
    // The tile of an action on `setup`: busy while its request is out, unavailable while
    // the action cannot run.
    Switcher::Params tile(const SetupPtr &setup, SetupActions::Action action,
                          Switcher::Params params);
    // The install tile of `setup`: installs it, or uninstalls it when it is installed.
    BadgeRow::Slot installSlot(const SetupPtr &setup);

    UiState &ui_;
    VP page_;
    SetupFilter filter_;
    SetupRows shownSetups_;
    QString shownSortedBy_; // the order shownSetups_ is in
    PageFrame *frame_;
    TitleGeneral *bar_;
    SetupListHeader *header_;
    SetupListView *list_;
    // How many setups the search and the filters kept at the last filtering, before the
    // page narrowed them further.
    qsizetype matched_ = 0;
    bool noMatchShown_ = false;
    QStackedWidget *listOrNoMatch_ = nullptr;
    QWidget *listArea_ = nullptr;
    QWidget *noMatch_;
    QLabel *noMatchText_;
    QPushButton *clearFilters_;

private:
    QWidget *buildNoMatchView();
    void catalogueChanged();
    void showOffline();
    void prepareSearch();
};
