// The "/mysetups" page: the user's setups (the merged catalogue) as cards with their badges,
// a search field, car and track filters and a sort order; a setup file dropped onto the page
// is imported into the game's Setups folder after its track has been chosen.
#pragma once

#include "domain/setup.h"
#include "logic/setup_filter.h"
#include "logic/setup_import.h"
#include "widgets/setup_list_header.h"

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <array>
#include <qcoro/qcorotask.h>

class BadgeRow;
class PageFrame;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class SetupListView;
class TitleGeneral;

class MySetupView : public QWidget {
    Q_OBJECT
public:
    explicit MySetupView(QWidget *parent = nullptr);

    // The page's state.
    SetupList shownSetups() const { return shownSetups_.toList(); }
    const QString &searchText() const { return header_->searchText(); }
    const QString &carFilter() const { return header_->carFilter(); }
    const QString &trackFilter() const { return header_->trackFilter(); }
    const QString &sortBy() const { return header_->sortBy(); }
    bool dropHover() const { return dropHover_; }
    bool importBusy() const { return importBusy_; }
    const QString &importTrack() const { return importTrack_; }

    // What a person sees and uses.
    TitleGeneral *titleBar() const { return bar_; }
    SetupListHeader *header() const { return header_; }
    QLabel *heading() const { return header_->heading(); }
    QLineEdit *searchField() const { return header_->searchField(); }
    QComboBox *carMenu() const { return header_->carMenu(); }
    QComboBox *trackMenu() const { return header_->trackMenu(); }
    QToolButton *sortButton() const { return header_->sortButton(); }
    SetupListView *list() const { return list_; }
    // The part below the top bar: the drop target.
    QWidget *body() const { return body_; }
    QWidget *dropHint() const { return hint_; }
    // True while the list and the drop hint cross-fade.
    bool isFading() const { return fade_.state() == QAbstractAnimation::Running; }
    // The badges of the card on screen that shows `setup`, or null.
    BadgeRow *badgesFor(const Setup &setup) const;

    // The sort menu's three entries ("shared", "installed", "name").
    void pickSort(const QString &value) { header_->pickSort(value); }
    void pickCar(const QString &value) { header_->pickCar(value); }
    void pickTrack(const QString &value) { header_->pickTrack(value); }

    // Rebuilds shownSetups from the catalogue and the three filters.
    void filterUpdate();
    // Sorts shownSetups and shows it.
    void redraw();
    // Reloads the catalogue with the "refreshing..." snack bar, then filters and redraws.
    QCoro::Task<void> updateSetupCache();

    QCoro::Task<void> uploadSetup(SetupPtr setup);
    QCoro::Task<void> takeOfflineSetup(SetupPtr setup);
    void shareSetup(SetupPtr setup);
    QCoro::Task<void> installSetup(SetupPtr setup);
    QCoro::Task<void> uninstall(SetupPtr setup);
    // Run by the navigation bar when the settings dialog has closed.
    void onSettingsClosed();

    // How long a drop keeps further drops out.
    static constexpr int kImportLockMs = 1000;
    static constexpr int kFadeMs = 300;
    // Search texts built per idle step.
    static constexpr int kPrepareStep = 2000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildContent();
    QWidget *buildDropHint();
    void prepareSearch();
    void setDropHover(bool hover);
    void applyFade();
    void bindBadges(BadgeRow *row, const SetupPtr &setup, bool animate);
    void importDrop(const QList<QUrl> &urls);
    QCoro::Task<void> finishImport(SetupImport::Dropped dropped, QString track);
    void showMessage(const QString &text);

    SetupFilter filter_;
    SetupRows shownSetups_;
    QString shownSortedBy_; // the order shownSetups_ is in
    bool dropHover_ = false;
    bool importBusy_ = false;
    QString importTrack_;
    QTimer importLock_;

    PageFrame *frame_;
    TitleGeneral *bar_;
    QWidget *body_;
    QWidget *content_;
    QWidget *hint_;
    QVariantAnimation fade_;
    SetupListHeader *header_;
    SetupListView *list_;
};
