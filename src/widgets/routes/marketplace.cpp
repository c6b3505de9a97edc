/*
 * Lists the marketplace's setups with tiles to install, share and examine them. load() fetches the
 * list, filterUpdate() derives the rows to show from it and the header's filters, and redraw()
 * puts them into the list or switches to the empty view. A changed filter therefore needs both
 * calls in that order, a changed sort order only redraw(). updateSetupCache() fetches everything
 * again after a change and repeats the same steps. The coroutines here check a guarded pointer
 * after waiting, because the page may be gone by then.
 */
#include "marketplace.h"

#include "general/debug_log.h"
#include "general/start_chain.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "logic/settings_handler.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/other/badge_row.h"
#include "widgets/other/setup_share_window.h"
#include "widgets/other/setup_widget_card.h"
#include "widgets/page_frame.h"
#include "widgets/routes/settings_dialog.h"
#include "widgets/setup_list.h"
#include "widgets/short_message.h"
#include "widgets/snack_bar.h"
#include "widgets/theme.h"
#include "widgets/title_general.h"
#include "widgets/undo_snack_bar.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace {

// Key of the setting that decides whether installed setups stay in the list; filterUpdate() reads
// its value and redraw() its title.
const QString kInstalledSetting = QStringLiteral("installed_marketplace");

} // namespace

MarketPlaceView::MarketPlaceView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("/onlinesetups"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new PageFrame;
    const QPointer<MarketPlaceView> self(this);
    bar_ = new TitleGeneral(VP::OnlineSetups, [self] {
        if (self)
            self->onSettingsClosed();
    });
    frame->setTopBar(bar_);
    layout->addWidget(frame);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 8, 0);
    column->setSpacing(0);
    header_ = new SetupListHeader(QStringLiteral("Marketplace"));
    // A filter changes which rows exist, so they are derived again before drawing. The sort signal
    // below goes straight to redraw(), which sorts the rows it already has.
    connect(header_, &SetupListHeader::filtersChanged, this, [this] {
        filterUpdate();
        redraw();
    });
    connect(header_, &SetupListHeader::sortChanged, this, &MarketPlaceView::redraw);
    column->addWidget(header_);

    // bindTiles() and badgesFor() cast a card's trailing widget to BadgeRow without a check, so
    // makeTrailing must go on returning one. Setups not yet installed are the highlighted ones.
    list_ = new SetupListView(
        {.makeTrailing = [] { return new BadgeRow; },
         .bindTrailing =
             [this](QWidget *trailing, const SetupPtr &setup, bool animate) {
                 bindTiles(static_cast<BadgeRow *>(trailing), setup, animate);
             },
         .highlighted = [](const Setup &setup) { return !DataHandler::isLocal(setup); }});
    list_->setObjectName(QStringLiteral("list"));
    empty_ = buildEmptyView();
    stack_ = new QStackedWidget;
    stack_->addWidget(list_);
    stack_->addWidget(empty_);
    column->addWidget(stack_, 1);
    frame->setBody(body);

    // Until the marketplace list arrives the page shows the empty view with the count 0.
    redraw();
    // Must come after the widgets are built, since load() uses the header and the list as soon as
    // the data is there.
    startChain(load(), "MarketPlaceView::load");
}

QWidget *MarketPlaceView::buildEmptyView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("empty"));
    auto *column = new QVBoxLayout(view);
    column->setSpacing(16);
    column->addStretch();

    // This label and the hint below it get their texts in redraw(), as the count changes with the
    // filter.
    emptyText_ = new QLabel;
    emptyText_->setObjectName(QStringLiteral("emptyText"));
    emptyText_->setTextFormat(Qt::PlainText);
    emptyText_->setFont(Theme::font(2.0));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    column->addWidget(emptyText_);

    emptyHint_ = new QLabel;
    emptyHint_->setObjectName(QStringLiteral("emptyHint"));
    emptyHint_->setTextFormat(Qt::PlainText);
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setWordWrap(true);
    column->addWidget(emptyHint_);

    openSettings_ = new QToolButton;
    openSettings_->setObjectName(QStringLiteral("openSettings"));
    openSettings_->setText(QStringLiteral("Open Settings"));
    openSettings_->setIcon(Icons::icon(QStringLiteral("gear"), Theme::kText));
    openSettings_->setIconSize(QSize(22, 22));
    openSettings_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    openSettings_->setAutoRaise(true);
    openSettings_->setCursor(Qt::PointingHandCursor);
    openSettings_->setFont(Theme::font(1.1));
    // The list follows a changed setting when the dialog closes: turning the setting on
    // from here shows the installed setups at once.
    connect(openSettings_, &QToolButton::clicked, this, [this] {
        const QPointer<MarketPlaceView> self(this);
        SettingsDialog::show(this, [self] {
            if (self)
                self->onSettingsClosed();
        });
    });
    column->addWidget(openSettings_, 0, Qt::AlignHCenter);
    column->addStretch();
    return view;
}

QCoro::Task<void> MarketPlaceView::load()
{
    QPointer<MarketPlaceView> self(this);
    try {
        co_await DataHandler::getMarketSetups();
    } catch (const std::exception &e) {
        // A failed load is only logged. The steps below still run with whatever setups the data
        // handler holds, and loaded() is emitted, so a waiting receiver hears of the end in both
        // cases.
        dlog(QStringLiteral("the marketplace did not load: %1").arg(e.what()));
    }
    // The page can be destroyed during the wait, so no member may be touched before this test.
    if (!self)
        co_return;
    loaded_ = true;
    // Comes before filterUpdate(), which reads the header's car filter; the other way round the
    // first list would ignore the preferred car.
    header_->usePreferredCar();
    filterUpdate();
    redraw();
    prepareSearch();
    emit loaded();
}

void MarketPlaceView::prepareSearch()
{
    // A step at a time while the program is idle, so that the first keystroke finds the
    // search texts built.
    QTimer::singleShot(0, this, [this] {
        if (filter_.prepare(DataHandler::marketSetups(), kPrepareStep))
            prepareSearch();
    });
}

void MarketPlaceView::filterUpdate()
{
    // The rows come back filtered and sorted. Installed ones are taken out afterwards, so they can
    // be counted under the current filter.
    SetupRows rows =
        filter_.filter(DataHandler::marketSetups(), header_->searchText(), header_->carFilter(),
                       header_->trackFilter(), header_->sortBy());
    // Installed setups leave the list unless the setting shows them; the count of the last
    // filtering that hid them stays while the setting is on.
    const bool showInstalled =
        AppState::current().settings().getSetting(kInstalledSetting).getValue().toBool();
    if (!showInstalled) {
        // Holds the positions to keep, in ascending order, so the sorting survives. With rows A,
        // B, C, D and B and D installed, it becomes 0 and 2, the count of hidden setups is 2, and
        // A and C remain.
        std::vector<int> kept;
        kept.reserve(size_t(rows.size()));
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (!DataHandler::isLocal(*rows.at(i)))
                kept.push_back(int(i));
        hiddenInstalled_ = int(rows.size()) - int(kept.size());
        // Equal sizes mean that nothing was hidden, and the rows stay as they are.
        if (qsizetype(kept.size()) != rows.size())
            rows = rows.reordered(kept);
    }
    shownSetups_ = std::move(rows);
    // Remembered so that redraw() does not sort the same rows a second time.
    shownSortedBy_ = header_->sortBy();
}

void MarketPlaceView::redraw()
{
    // filterUpdate gives the list sorted already; a new sort order sorts it here.
    if (shownSortedBy_ != header_->sortBy()) {
        // Sorts the shown rows in place; which setups are shown and how many are hidden does not
        // change.
        SetupFilter::sort(shownSetups_, header_->sortBy());
        shownSortedBy_ = header_->sortBy();
    }
    list_->setSetups(shownSetups_);
    if (shownSetups_.isEmpty()) {
        // Three matches that are all installed give "(3)"; a filter that matches nothing at all
        // gives "(0)" while installed setups are hidden.
        emptyText_->setText(
            QStringLiteral("You've installed all available Setups for this filter (%1)")
                .arg(hiddenInstalled_));
        // The title comes from the setting itself, so the hint names it as the settings do.
        emptyHint_->setText(
            QStringLiteral("Turn \"%1\" on to show already installed setups")
                .arg(AppState::current().settings().getSetting(kInstalledSetting).title));
        stack_->setCurrentWidget(empty_);
    } else {
        stack_->setCurrentWidget(list_);
    }
}

// Filters again without asking which setting changed. This works on the setups already loaded, so
// nothing is fetched.
void MarketPlaceView::onSettingsClosed()
{
    filterUpdate();
    redraw();
}

// Null while the list has no card for the setup.
BadgeRow *MarketPlaceView::badgesFor(const Setup &setup) const
{
    SetupCard *card = list_->cardFor(setup);
    return card ? static_cast<BadgeRow *>(card->trailing()) : nullptr;
}

void MarketPlaceView::bindTiles(BadgeRow *row, const SetupPtr &setup, bool animate)
{
    using Kind = BadgeRow::Slot::Kind;
    const QPointer<MarketPlaceView> self(this);
    // Read once at binding, so the tile's look and its action agree. After an install or uninstall
    // the row must be bound again before the tile does the opposite.
    const bool local = DataHandler::isLocal(*setup);
    std::array<BadgeRow::Slot, 3> cells;
    cells[0] = BadgeRow::installSlot(local, [self, setup, local] {
        if (!self)
            return;
        if (local)
            startChain(self->uninstall(setup), "MarketPlaceView::uninstall");
        else
            startChain(self->installSetup(setup), "MarketPlaceView::installSetup");
    });
    // Someone else's setup names its sharer in the middle cell. The user's own gets a tile there
    // that shows whether it is shared and opens the sharing window.
    if (DataHandler::isOther(*setup)) {
        cells[1] = BadgeRow::sharedBySlot(*setup);
    } else {
        cells[1].kind = Kind::Tile;
        cells[1].tile = {.text = QStringLiteral("SHARED"),
                         .selected = DataHandler::isShared(*setup),
                         .onTap =
                             [self, setup] {
                                 if (self)
                                     self->shareSetup(setup);
                             },
                         .icon = QStringLiteral("share"),
                         .color = Theme::kGreen};
    }
    // The examine tile does what the card's own examine button does.
    cells[2].kind = Kind::Tile;
    cells[2].tile = {.text = QStringLiteral("EXAMINE"),
                     .onTap =
                         [self, setup] {
                             if (self)
                                 SetupCard::examineSetup(self, setup);
                         },
                     .icon = QStringLiteral("segment"),
                     .color = Theme::kGreen};
    row->setSlots(std::move(cells), animate);
}

void MarketPlaceView::showMessage(const QString &text)
{
    ShortMessage::show(Navigator::of(this), text);
}

QCoro::Task<void> MarketPlaceView::updateSetupCache()
{
    QPointer<MarketPlaceView> self(this);
    // Looked up before the first wait, while the page surely exists; the guarded pointer turns
    // null if the navigator goes away in the meantime.
    QPointer<Navigator> nav = Navigator::of(this);
    try {
        co_await LocalManager().init();
        DataHandler::InitOptions options{.blockLocal = true,
                                         .showRefreshing = Navigator::refreshingOn(nav)};
        co_await DataHandler::init(std::move(options));
        co_await DataHandler::getMarketSetups();
    } catch (const std::exception &e) {
        // The page keeps showing what it had.
        dlog(QStringLiteral("the reload ended with an error: %1").arg(e.what()));
        co_return;
    }
    if (!self)
        co_return;
    // What the filter has prepared belongs to the old list, so it is dropped before the new one is
    // filtered. The menus are filled again too, and prepareSearch() starts over at the end.
    filter_.forget();
    header_->fillFilterMenus();
    filterUpdate();
    redraw();
    prepareSearch();
}

void MarketPlaceView::shareSetup(SetupPtr setup)
{
    // Without a navigator there is nothing to show the window on, and the tap has no effect.
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    const QPointer<MarketPlaceView> self(this);
    // The reload starts whenever the window closes, even if nothing was changed in it, so the
    // SHARED tile is bound again from fresh data.
    SetupShareWindow::open(*nav, std::move(setup), [self] {
        if (self)
            startChain(self->updateSetupCache(), "MarketPlaceView::updateSetupCache");
    });
}

QCoro::Task<void> MarketPlaceView::installSetup(SetupPtr setup)
{
    // Not a coroutine itself: it passes on the snack bar's task, so the caller's chain follows
    // that task directly. The callback is the snack bar's way to reload this page.
    return UndoSnackBar::install(this, std::move(setup), [this] { return updateSetupCache(); });
}

QCoro::Task<void> MarketPlaceView::uninstall(SetupPtr setup)
{
    // The counterpart of installSetup(), with the same reload callback.
    return UndoSnackBar::uninstall(this, std::move(setup), [this] { return updateSetupCache(); });
}
