// The "/onlinesetups" page: the setups that users share on the marketplace as cards with an
// install tile, who shares it (or the user's own sharing tile) and an examine tile; a search
// field, car and track filters and a sort order. Setups installed already are hidden unless
// the setting "installed_marketplace" is on; when nothing is left to show, the page says how
// many it hid and offers the settings.
#pragma once

#include "domain/setup.h"
#include "logic/setup_filter.h"
#include "widgets/setup_list_header.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class BadgeRow;
class QLabel;
class QStackedWidget;
class QToolButton;
class SetupListView;
class TitleGeneral;

class MarketPlaceView : public QWidget {
    Q_OBJECT
public:
    explicit MarketPlaceView(QWidget *parent = nullptr);

    // The page's state.
    SetupList shownSetups() const { return shownSetups_.toList(); }
    int hiddenInstalled() const { return hiddenInstalled_; }
    // Whether the marketplace list has arrived since the page was created.
    bool isLoaded() const { return loaded_; }

    // What a person sees and uses.
    TitleGeneral *titleBar() const { return bar_; }
    // The heading, the search field and the three menus; what they are set to.
    SetupListHeader *header() const { return header_; }
    SetupListView *list() const { return list_; }
    // Shown instead of the list while nothing is to be shown.
    QWidget *emptyView() const { return empty_; }
    QLabel *emptyText() const { return emptyText_; }
    QLabel *emptyHint() const { return emptyHint_; }
    QToolButton *openSettingsButton() const { return openSettings_; }
    // The tiles of the card on screen that shows `setup`, or null.
    BadgeRow *badgesFor(const Setup &setup) const;

    // Rebuilds shownSetups from the marketplace list, the three filters and the installed
    // setting.
    void filterUpdate();
    // Sorts shownSetups and shows it, or the empty view.
    void redraw();
    // Rescans the local files and reloads the catalogue with the "refreshing..." snack bar,
    // then takes the marketplace list again, filters and redraws.
    QCoro::Task<void> updateSetupCache();

    void shareSetup(SetupPtr setup);
    QCoro::Task<void> installSetup(SetupPtr setup);
    QCoro::Task<void> uninstall(SetupPtr setup);
    // Run when a settings dialog opened from this page has closed.
    void onSettingsClosed();

    // Search texts built per idle step.
    static constexpr int kPrepareStep = 2000;

signals:
    // The marketplace list has arrived and is shown.
    void loaded();

private:
    QCoro::Task<void> load();
    QWidget *buildEmptyView();
    void bindTiles(BadgeRow *row, const SetupPtr &setup, bool animate);
    void prepareSearch();
    void showMessage(const QString &text);

    SetupFilter filter_;
    SetupRows shownSetups_;
    QString shownSortedBy_; // the order shownSetups_ is in
    int hiddenInstalled_ = 0;
    bool loaded_ = false;

    TitleGeneral *bar_;
    SetupListHeader *header_;
    QStackedWidget *stack_;
    SetupListView *list_;
    QWidget *empty_;
    QLabel *emptyText_;
    QLabel *emptyHint_;
    QToolButton *openSettings_;
};
