/*
 * Keeps a page's list of setups in step with the catalogue, the header's search, filters and sort
 * order, and the actions under way. Rows go from source() through filter_ and narrow() into
 * shownSetups_, and redraw() hands them to the list view or puts the no-match view in its place.
 * filterUpdate() must come before redraw() whenever the rows themselves may differ; redraw() alone
 * is enough for a new sort order. A subclass builds its layout with column() and then calls
 * start(). Taps on tiles go to the window's SetupActions, and their outcome comes back as signals.
 */
#include "setup_list_page.h"

#include "general/start_chain.h"
#include "logic/catalogue_icons.h"
#include "logic/data_handler.h"
#include "widgets/controls/icons.h"
#include "widgets/controls/labels.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/page_frame.h"
#include "widgets/frame/title_general.h"
#include "widgets/frame/ui_state.h"
#include "widgets/setups/badge_row.h"
#include "widgets/setups/setup_card.h"
#include "widgets/setups/setup_list_view.h"
#include "widgets/share/setup_share_window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// Builds and connects the parts but filters and draws nothing: source() and sourceKind() are pure
// virtual and cannot be called until the subclass is constructed. That first pass is left to
// start().
SetupListPage::SetupListPage(UiState &ui, VP page, const QString &heading, QWidget *parent)
    : QWidget(parent), ui_(ui), page_(page), filter_(&ui.catalogue())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame;
    // The bar keeps this callback, so it holds a guarded pointer that turns null if the page is
    // destroyed first.
    const QPointer<SetupListPage> self(this);
    bar_ = new TitleGeneral(ui_, page_, [self] {
        if (self)
            self->onSettingsClosed();
    });
    frame_->setTopBar(bar_);
    layout->addWidget(frame_);

    header_ = new SetupListHeader(ui_, heading);
    // A new search text or filter changes which rows match, so they are filtered again before
    // drawing. The sort signal below goes straight to redraw(), which reorders the rows it already
    // has.
    connect(header_, &SetupListHeader::filtersChanged, this, [this] {
        filterUpdate();
        redraw();
    });
    connect(header_, &SetupListHeader::sortChanged, this, &SetupListPage::redraw);

    // These callbacks reach virtual methods of the subclass. That is fine here because the view
    // calls them only while binding rows, and it has none until the first redraw().
    list_ = new SetupListView(
        ui_, {.makeTrailing = [] { return new BadgeRow; },
              .bindTrailing =
                  [this](QWidget *trailing, const SetupPtr &setup, bool animate) {
                      // The cast holds because makeTrailing above creates nothing but BadgeRow;
                      // badgesFor() relies on the same.
                      bindTiles(static_cast<BadgeRow *>(trailing), setup, animate);
                  },
              .highlighted = [this](const Setup &setup) { return highlighted(setup); }});
    list_->setObjectName(QStringLiteral("list"));
    // Must follow the creation of header_, which the view's button is connected to.
    noMatch_ = buildNoMatchView();

    // The page follows what it shows: the catalogue, its filter entries, the taps under way.
    connect(&ui_.catalogue(), &DataHandler::changed, this, &SetupListPage::catalogueChanged);
    connect(&ui_.icons(), &CatalogueIcons::entriesChanged, header_,
            &SetupListHeader::fillFilterMenus);
    // Neither signal changes which rows are listed, so binding the cards on screen again is
    // enough.
    connect(&ui_.actions(), &SetupActions::busyChanged, list_, &SetupListView::refresh);
    connect(&ui_.actions(), &SetupActions::availabilityChanged, list_, &SetupListView::refresh);
}

QWidget *SetupListPage::buildNoMatchView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("noMatch"));
    auto *column = new QVBoxLayout(view);
    column->setSpacing(16);
    column->addStretch();
    noMatchText_ = Labels::plain(QString(), 1.5);
    noMatchText_->setObjectName(QStringLiteral("noMatchText"));
    noMatchText_->setAlignment(Qt::AlignCenter);
    column->addWidget(noMatchText_);
    clearFilters_ = new QPushButton(tr("Clear search and filters"));
    clearFilters_->setObjectName(QStringLiteral("clearFilters"));
    clearFilters_->setIcon(Icons::icon(QStringLiteral("close"), Theme::kText));
    clearFilters_->setCursor(Qt::PointingHandCursor);
    clearFilters_->setFont(Theme::font(1.1));
    clearFilters_->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 16px; }"));
    connect(clearFilters_, &QPushButton::clicked, header_, &SetupListHeader::clearFilters);
    column->addWidget(clearFilters_, 0, Qt::AlignHCenter);
    column->addStretch();
    return view;
}

// Puts the header above a stack that holds either `listArea` or the no-match view. Call it before
// start(): until the stack exists, redraw() has no view to switch and skips that step.
QWidget *SetupListPage::column(QWidget *listArea)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 8, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    listArea_ = listArea;
    listOrNoMatch_ = new QStackedWidget;
    listOrNoMatch_->addWidget(listArea);
    listOrNoMatch_->addWidget(noMatch_);
    column->addWidget(listOrNoMatch_, 1);
    return content;
}

// Filtering precedes drawing because redraw() shows what filterUpdate() stored. The search texts
// come last, as they only save time later and are built from the event loop.
void SetupListPage::start()
{
    showOffline();
    filterUpdate();
    redraw();
    prepareSearch();
}

void SetupListPage::catalogueChanged()
{
    // The records' user names may have changed with the load: the search texts are built
    // again.
    filter_.forget();
    header_->fillFilterMenus();
    showOffline();
    filterUpdate();
    redraw();
    // Needed again after every load, because forget() above dropped the texts built so far.
    prepareSearch();
}

void SetupListPage::showOffline()
{
    // Stays empty for the kinds that need no note, which also hides a note left from an earlier
    // load.
    QString note;
    switch (sourceKind()) {
    case ListSource::OfflineCopy:
        note = tr("Offline: as the service last sent it");
        break;
    case ListSource::Unreachable:
        note = tr("Offline: the service could not be reached");
        break;
    case ListSource::Absent:
    case ListSource::Service:
    case ListSource::Failed:
    case ListSource::NoSession:
        break;
    }
    header_->setOfflineNote(note);
}

void SetupListPage::prepareSearch()
{
    // A step at a time while the program is idle, so that the first keystroke finds the
    // search texts built.
    QTimer::singleShot(0, this, [this] {
        // prepare() returns true while texts are left, and then the next step is queued. With
        // kPrepareStep at 2000, 5000 texts take steps of 2000, 2000 and 1000, with events handled
        // in between. The timer has the page as its context, so a pending step is dropped when the
        // page is destroyed.
        if (filter_.prepare(source(), kPrepareStep))
            prepareSearch();
    });
}

void SetupListPage::filterUpdate()
{
    SetupRows matched =
        filter_.filter(source(), searchText(), carFilter(), trackFilter(), sortBy());
    // Counted before narrow() takes the rows, so that redraw() can tell an unsuccessful search
    // from rows the page itself hides. If the search keeps 3 setups and narrow() drops all 3,
    // matched_ is 3 and the no-match view stays away although the list is empty.
    matched_ = matched.size();
    shownSetups_ = narrow(std::move(matched));
    // Records the order filter() has just applied, which spares redraw() a second sort.
    shownSortedBy_ = sortBy();
}

void SetupListPage::redraw()
{
    // filterUpdate gives the list sorted already; a new sort order sorts it here.
    if (shownSortedBy_ != sortBy()) {
        // Reached when only the sort menu changed: with rows in "name" order and "installed"
        // picked, they are sorted in place without searching again.
        filter_.sort(shownSetups_, sortBy());
        shownSortedBy_ = sortBy();
    }
    list_->setSetups(shownSetups_);
    // Nothing left because of the search and the filters, of a list that has setups.
    noMatchShown_ = matched_ == 0 && header_->isFiltering() && !source().isEmpty();
    if (noMatchShown_) {
        // Picks one of three texts: filters alone, search alone, or both. A search for "wet" with
        // a car filter set says that nothing matches “wet” with these filters.
        const bool filters = carFilter() != SetupFilter::kAny || trackFilter() != SetupFilter::kAny;
        const QString quoted = QStringLiteral("\u201C%1\u201D").arg(searchText());
        noMatchText_->setText(searchText().isEmpty()
                                  ? tr("No setup matches these filters.")
                                  : (filters
                                         ? tr("No setup matches %1 with these filters.").arg(quoted)
                                         : tr("No setup matches %1.").arg(quoted)));
    }
    // The stack is null until column() has run.
    if (listOrNoMatch_)
        listOrNoMatch_->setCurrentWidget(noMatchShown_ ? noMatch_ : listArea_);
    // Comes last, so that a subclass's override sees the rows, matched_ and noMatchShown_ of this
    // drawing.
    shown();
}

// Takes both steps, since redraw() alone would keep the rows chosen before the dialog opened.
void SetupListPage::onSettingsClosed()
{
    filterUpdate();
    redraw();
}

// Gives null for a setup that is scrolled out of view. Do not keep the result: the card and its
// tiles are bound to another setup when the list reuses them.
BadgeRow *SetupListPage::badgesFor(const Setup &setup) const
{
    SetupCard *card = list_->cardFor(setup);
    return card ? static_cast<BadgeRow *>(card->trailing()) : nullptr;
}

void SetupListPage::shareSetup(SetupPtr setup)
{
    SetupActions &actions = ui_.actions();
    const SetupActions::Page page = actionPage();
    Navigator *nav = actions.host(this);
    // unavailable() gives a text that is empty when the action can run.
    if (!nav || !actions.unavailable(SetupActions::Action::Share, page).isEmpty())
        return;
    // The closing callback may run after the page has gone, so it captures no pointer to the page,
    // only the page kind by value and guarded pointers to the other two.
    const QPointer<SetupActions> actionsGuard(&actions);
    const QPointer<Navigator> navGuard(nav);
    SetupShareWindow::open(ui_, *nav, std::move(setup), [actionsGuard, navGuard, page] {
        if (actionsGuard)
            actionsGuard->shareClosed(page, navGuard);
    });
}

// Not a coroutine itself: it hands on the task of SetupActions, so no suspended frame of this page
// waits for the answer. uninstall() works the same way.
QCoro::Task<void> SetupListPage::installSetup(SetupPtr setup)
{
    return ui_.actions().install(std::move(setup), this, actionPage());
}

QCoro::Task<void> SetupListPage::uninstall(SetupPtr setup)
{
    return ui_.actions().uninstall(std::move(setup), this, actionPage());
}

BadgeRow::Slot SetupListPage::installSlot(const SetupPtr &setup)
{
    // Read once, so that the tile's look, its action and its click agree. A tile drawn as
    // "uninstall" also uninstalls when tapped; a change in the catalogue binds the slot again.
    const bool local = ui_.catalogue().isLocal(*setup);
    const QPointer<SetupListPage> self(this);
    BadgeRow::Slot slot = BadgeRow::installSlot(local, [self, setup, local] {
        if (!self)
            return;
        if (local)
            startChain(self->uninstall(setup), "SetupListPage::uninstall");
        else
            startChain(self->installSetup(setup), "SetupListPage::installSetup");
    });
    // Adds the busy and unavailable state to the look that BadgeRow::installSlot chose, for the
    // same action that the click starts.
    slot.tile = tile(setup, local ? SetupActions::Action::Uninstall : SetupActions::Action::Install,
                     slot.tile);
    return slot;
}

// Every page kind other than VP::OnlineSetups acts as My Setups.
SetupActions::Page SetupListPage::actionPage() const
{
    return page_ == VP::OnlineSetups ? SetupActions::Page::Marketplace
                                     : SetupActions::Page::MySetups;
}

// Sets only the busy and unavailable fields and returns the rest of `params` as it came.
Switcher::Params SetupListPage::tile(const SetupPtr &setup, SetupActions::Action action,
                                     Switcher::Params params)
{
    SetupActions &actions = ui_.actions();
    params.busy = actions.isBusy(*setup, action);
    params.unavailable = actions.unavailable(action, actionPage());
    return params;
}

QCoro::Task<void> SetupListPage::updateSetupCache()
{
    // The reload outlives the page; the page draws again through the catalogue's signal.
    return ui_.actions().updateSetupCache(actionPage(), ui_.actions().host(this));
}
