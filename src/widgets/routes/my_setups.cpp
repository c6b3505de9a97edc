/*
 * Shows the catalogue held by DataHandler as a list of cards and runs the actions behind their
 * tiles. Data takes one path: filterUpdate derives shownSetups_ from the whole catalogue and the
 * header's choices, then redraw hands the result to the list view. A tap on a badge starts a
 * coroutine or opens the share window; uploading and taking offline end in updateSetupCache, which
 * reloads the catalogue and walks the same path again. The page can be destroyed while such a
 * coroutine waits, so they test a QPointer to it before going on.
 */
#include "my_setups.h"

#include "general/debug_log.h"
#include "general/start_chain.h"
#include "logic/access_handler.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "widgets/navigator.h"
#include "widgets/other/badge_row.h"
#include "widgets/other/setup_share_window.h"
#include "widgets/other/setup_widget_card.h"
#include "widgets/other/version_notice.h"
#include "widgets/page_frame.h"
#include "widgets/setup_list.h"
#include "widgets/short_message.h"
#include "widgets/snack_bar.h"
#include "widgets/theme.h"
#include "widgets/title_general.h"
#include "widgets/ui_state.h"
#include "widgets/undo_snack_bar.h"

#include <QStackedLayout>
#include <QVBoxLayout>

MySetupView::MySetupView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("/mysetups"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame;
    const QPointer<MySetupView> self(this);
    bar_ = new TitleGeneral(VP::MySetups, [self] {
        if (self)
            self->onSettingsClosed();
    });
    frame_->setTopBar(bar_);
    layout->addWidget(frame_);

    // The body: the list and the drop hint on top of each other, one of them shown.
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("dropTarget"));
    body_->setAcceptDrops(true);
    // The drag and drop events go to body_, a plain QWidget; the filter brings them to this
    // class's eventFilter first.
    body_->installEventFilter(this);
    auto *stack = new QStackedLayout(body_);
    // StackAll keeps both layers visible at once, which a cross-fade needs. The layout then no
    // longer hides the layer that is not current, so hint_ is hidden by hand below.
    stack->setStackingMode(QStackedLayout::StackAll);
    content_ = buildContent();
    hint_ = buildDropHint();
    stack->addWidget(content_);
    stack->addWidget(hint_);
    hint_->hide();
    content_->show();
    frame_->setBody(body_);

    fade_.setDuration(kFadeMs);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { applyFade(); });
    // The last valueChanged can come while the animation still counts as running; this call
    // applies the state after it has stopped.
    connect(&fade_, &QVariantAnimation::finished, this, [this] { applyFade(); });

    // Once started, the timer clears importBusy_ after kImportLockMs; nothing else has to release
    // the lock on that path.
    importLock_.setSingleShot(true);
    importLock_.setInterval(kImportLockMs);
    connect(&importLock_, &QTimer::timeout, this, [this] { importBusy_ = false; });

    // Creating the page: the preferred car, the list, the version check.
    header_->usePreferredCar();
    // This comes after usePreferredCar, because filterUpdate reads the car filter from the header.
    filterUpdate();
    redraw();
    prepareSearch();
    startChain(VersionNotice::check(this), "VersionNotice::check");
}

void MySetupView::prepareSearch()
{
    // A step at a time while the program is idle, so that the first keystroke finds the
    // search texts built.
    QTimer::singleShot(0, this, [this] {
        // The catalogue is fetched anew in each step, so a reload between two steps is taken into
        // account. A true result queues the next step; the timer is bound to this page and dies
        // with it.
        if (filter_.prepare(DataHandler::allSetups(), kPrepareStep))
            prepareSearch();
    });
}

QWidget *MySetupView::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 8, 0);
    column->setSpacing(0);

    header_ = new SetupListHeader(QStringLiteral("Meine Setups"));
    // A changed filter alters which setups are shown, so the rows are rebuilt from the catalogue.
    // A changed sort order keeps the same rows and needs redraw alone.
    connect(header_, &SetupListHeader::filtersChanged, this, [this] {
        filterUpdate();
        redraw();
    });
    connect(header_, &SetupListHeader::sortChanged, this, &MySetupView::redraw);
    column->addWidget(header_);

    list_ = new SetupListView(
        {.makeTrailing = [] { return new BadgeRow; },
         .bindTrailing =
             [this](QWidget *trailing, const SetupPtr &setup, bool animate) {
                 // The cast holds because makeTrailing above creates nothing but BadgeRow; change
                 // the two together.
                 bindBadges(static_cast<BadgeRow *>(trailing), setup, animate);
             },
         .highlighted = [](const Setup &setup) { return DataHandler::isOnline(setup); }});
    list_->setObjectName(QStringLiteral("list"));
    column->addWidget(list_, 1);
    return content;
}

// Starts from the full catalogue, not from the rows shown, so that loosening a filter brings
// setups back. The sort order is recorded with the rows, which lets redraw skip sorting them
// again.
void MySetupView::filterUpdate()
{
    shownSetups_ = filter_.filter(DataHandler::allSetups(), searchText(), carFilter(),
                                  trackFilter(), sortBy());
    shownSortedBy_ = sortBy();
}

void MySetupView::redraw()
{
    // filterUpdate gives the list sorted already; a new sort order sorts it here.
    if (shownSortedBy_ != sortBy()) {
        // For example, rows filtered under "name" are sorted here once "shared" is picked; a
        // further redraw finds both strings equal and leaves the order alone.
        SetupFilter::sort(shownSetups_, sortBy());
        shownSortedBy_ = sortBy();
    }
    list_->setSetups(shownSetups_);
}

// Filters the catalogue in memory again; unlike updateSetupCache it does not reload it.
void MySetupView::onSettingsClosed()
{
    filterUpdate();
    redraw();
}

BadgeRow *MySetupView::badgesFor(const Setup &setup) const
{
    SetupCard *card = list_->cardFor(setup);
    return card ? static_cast<BadgeRow *>(card->trailing()) : nullptr;
}

// Fills the three cells from three facts about the setup. If isOther holds, the first cell stays
// at its default and the second tells who shares it. Otherwise the first cell switches between
// online and local, and the second offers sharing once the setup is online. So an own setup that
// is online and installed gets SAVED, its borrowing policy in capitals, and an install cell whose
// tap uninstalls.
void MySetupView::bindBadges(BadgeRow *row, const SetupPtr &setup, bool animate)
{
    using Kind = BadgeRow::Slot::Kind;
    const QPointer<MySetupView> self(this);
    const bool other = DataHandler::isOther(*setup);
    const bool online = DataHandler::isOnline(*setup);
    const bool local = DataHandler::isLocal(*setup);
    std::array<BadgeRow::Slot, 3> cells;

    if (!other) {
        cells[0].kind = Kind::Tile;
        if (online)
            cells[0].tile = {.text = QStringLiteral("SAVED"),
                             .onTap =
                                 [self, setup] {
                                     if (self)
                                         startChain(self->takeOfflineSetup(setup),
                                                    "MySetupView::takeOfflineSetup");
                                 },
                             .icon = QStringLiteral("cloud"),
                             .color = Theme::kGreen};
        else
            cells[0].tile = {.text = QStringLiteral("LOCAL"),
                             .onTap =
                                 [self, setup] {
                                     if (self)
                                         startChain(self->uploadSetup(setup),
                                                    "MySetupView::uploadSetup");
                                 },
                             .icon = QStringLiteral("cloud_off"),
                             .color = Theme::kPrimary};
    }

    if (other) {
        cells[1] = BadgeRow::sharedBySlot(*setup);
    } else if (online) {
        cells[1].kind = Kind::Tile;
        cells[1].tile = {.text = setup->borrowingPolicy.toUpper(),
                         .selected = DataHandler::isShared(*setup),
                         .onTap =
                             [self, setup] {
                                 if (self)
                                     self->shareSetup(setup);
                             },
                         .icon = QStringLiteral("share"),
                         .color = Theme::kGreen,
                         .unselectedColor = Theme::kPrimary};
    } else {
        cells[1].kind = Kind::Tile;
        // Without an onTap the tile has no action: sharing requires the setup to be online first.
        cells[1].tile = {.text = QStringLiteral("UNAVAILABLE"),
                         .icon = QStringLiteral("share"),
                         .color = Theme::kGrey};
    }

    // The value of local is captured when the row is bound, so a tap does what the tile showed,
    // even if the catalogue has changed since.
    cells[2] = BadgeRow::installSlot(local, [self, setup, local] {
        if (!self)
            return;
        if (local)
            startChain(self->uninstall(setup), "MySetupView::uninstall");
        else
            startChain(self->installSetup(setup), "MySetupView::installSetup");
    });
    row->setSlots(std::move(cells), animate);
}

void MySetupView::showMessage(const QString &text)
{
    ShortMessage::show(Navigator::of(this), text);
}

QCoro::Task<void> MySetupView::updateSetupCache()
{
    // Both pointers are locals of the coroutine and stay readable after the page is gone; members
    // may be touched only after the test of self below.
    QPointer<MySetupView> self(this);
    QPointer<Navigator> nav = Navigator::of(this);
    try {
        DataHandler::InitOptions options{.showRefreshing = Navigator::refreshingOn(nav)};
        co_await DataHandler::init(std::move(options));
    } catch (const std::exception &e) {
        // An error is logged and not passed on: the page still redraws with what the catalogue
        // holds.
        dlog(QStringLiteral("the reload ended with an error: %1").arg(e.what()));
    }
    if (!self)
        co_return;
    // The order matters: the search texts of the old catalogue are dropped and the menus refilled
    // before filterUpdate uses both. prepareSearch then builds the texts again in idle steps.
    filter_.forget();
    header_->fillFilterMenus();
    filterUpdate();
    redraw();
    prepareSearch();
}

// The setup is taken by value, so the coroutine keeps its own pointer across the wait. A failure
// shows a message, yet the reload runs in both cases and the cards show the state DataHandler then
// reports.
QCoro::Task<void> MySetupView::uploadSetup(SetupPtr setup)
{
    QPointer<MySetupView> self(this);
    const bool ok = co_await DataHandler::uploadSetup(*setup);
    if (!self)
        co_return;
    if (!ok)
        showMessage(QStringLiteral("Could not publish %1").arg(setup->getHumanName()));
    co_await updateSetupCache();
}

QCoro::Task<void> MySetupView::takeOfflineSetup(SetupPtr setup)
{
    QPointer<MySetupView> self(this);
    const bool ok = co_await DataHandler::takeOfflineSetup(*setup);
    if (!self)
        co_return;
    if (!ok)
        showMessage(QStringLiteral("Could not take %1 offline").arg(setup->getHumanName()));
    co_await updateSetupCache();
}

void MySetupView::shareSetup(SetupPtr setup)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    const QPointer<MySetupView> self(this);
    // The callback may run long after this call, when the page may have been destroyed; self is
    // null then and no reload is started.
    SetupShareWindow::open(*nav, std::move(setup), [self] {
        if (self)
            startChain(self->updateSetupCache(), "MySetupView::updateSetupCache");
    });
}

// Not a coroutine itself: it returns the task of UndoSnackBar and passes the reload along as a
// callback.
QCoro::Task<void> MySetupView::installSetup(SetupPtr setup)
{
    return UndoSnackBar::install(this, std::move(setup), [this] { return updateSetupCache(); });
}

QCoro::Task<void> MySetupView::uninstall(SetupPtr setup)
{
    return UndoSnackBar::uninstall(this, std::move(setup), [this] { return updateSetupCache(); });
}
