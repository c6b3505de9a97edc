/*
 * Builds the page of marketplace setups: it waits for the list, leaves out the setups installed
 * already, and switches a stack between the cards and an empty view that tells why nothing is
 * shown. The constructor either goes straight to arrived() or starts load(), and loaded_ lets the
 * arrival happen once, whichever of the catalogue's signal and load() gets there first. narrow()
 * stores in hiddenInstalled_ the count that shown() prints, so it has to run before shown() for
 * the number to fit the rows. Tap handlers and the coroutine hold the page through a QPointer, as
 * they can outlive it.
 */
#include "widgets/setups/market_place_view.h"

#include "general/start_chain.h"
#include "logic/data_handler.h"
#include "logic/settings_handler.h"
#include "widgets/controls/icons.h"
#include "widgets/controls/short_message.h"
#include "widgets/controls/snack_bar.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/page_frame.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/title_general.h"
#include "widgets/frame/ui_state.h"
#include "widgets/settings/settings_dialog.h"
#include "widgets/setups/badge_row.h"
#include "widgets/setups/setup_card.h"
#include "widgets/setups/setup_list_view.h"
#include "widgets/share/setup_share_window.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace {

const QString kInstalledSetting = QStringLiteral("installed_marketplace");

} // namespace

// The stack and the empty view have to exist before arrived() or redraw() runs, because shown()
// uses both. Starting from this constructor's body lets virtual calls reach the overrides below;
// from the base constructor they would not. When the list is there already, loaded() is emitted
// before a caller can connect to it, so such a caller has to ask isLoaded().
MarketPlaceView::MarketPlaceView(UiState &ui, QWidget *parent)
    : SetupListPage(ui, VP::OnlineSetups, tr("Marketplace"), parent)
{
    setObjectName(QStringLiteral("/onlinesetups"));
    empty_ = buildEmptyView();
    stack_ = new QStackedWidget;
    stack_->addWidget(list_);
    stack_->addWidget(empty_);
    frame_->setBody(column(stack_));

    // The page follows the catalogue from the start; the first arrival of its list also
    // sets the preferred car.
    connect(&ui_.catalogue(), &DataHandler::changed, this, [this] {
        if (!loaded_ && ui_.catalogue().marketplaceSetups())
            arrived();
    });
    if (ui_.catalogue().marketplaceSetups()) {
        arrived();
    } else {
        // Until the marketplace list arrives the page shows the empty view with the count 0.
        redraw();
        startChain(load(), "MarketPlaceView::load");
    }
}

// Creates the widgets and stores them in members but leaves both texts empty: shown() fills them,
// since they depend on why the list is empty. The stretches above and below keep the block in the
// vertical middle.
QWidget *MarketPlaceView::buildEmptyView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("empty"));
    auto *column = new QVBoxLayout(view);
    column->setSpacing(16);
    column->addStretch();

    emptyText_ = new QLabel;
    emptyText_->setObjectName(QStringLiteral("emptyText"));
    emptyText_->setTextFormat(Qt::PlainText);
    emptyText_->setFont(Theme::font(2.0));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    column->addWidget(emptyText_);

    emptyHint_ = new QLabel;
    emptyHint_->setObjectName(QStringLiteral("emptyHint"));
    // The hint contains the title of a setting; as plain text, markup characters in it are shown
    // as they are.
    emptyHint_->setTextFormat(Qt::PlainText);
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setWordWrap(true);
    column->addWidget(emptyHint_);

    openSettings_ = new QToolButton;
    openSettings_->setObjectName(QStringLiteral("openSettings"));
    openSettings_->setText(tr("Open Settings"));
    openSettings_->setIcon(Icons::icon(QStringLiteral("gear"), Theme::kText));
    openSettings_->setIconSize(QSize(22, 22));
    openSettings_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    openSettings_->setAutoRaise(true);
    openSettings_->setCursor(Qt::PointingHandCursor);
    openSettings_->setFont(Theme::font(1.1));
    // The list follows a changed setting when the dialog closes: turning the setting on
    // from here shows the installed setups at once.
    connect(openSettings_, &QToolButton::clicked, this, [this] {
        // The dialog's callback may come after the page is gone; the guarded pointer then makes it
        // do nothing.
        const QPointer<MarketPlaceView> self(this);
        SettingsDialog::show(ui_, this, [self] {
            if (self)
                self->onSettingsClosed();
        });
    });
    column->addWidget(openSettings_, 0, Qt::AlignHCenter);
    column->addStretch();
    return view;
}

// Asks for the list and ends the waiting, unless the catalogue's changed signal has done so during
// the await. The page may be destroyed while the request runs, so members are reached only through
// self afterwards.
QCoro::Task<void> MarketPlaceView::load()
{
    QPointer<MarketPlaceView> self(this);
    co_await ui_.catalogue().getMarketSetups();
    // A load that brought nothing still ends the waiting.
    if (self && !self->loaded_)
        self->arrived();
}

// loaded_ is set first, so that a changed signal raised while the page starts cannot lead in here
// again. It also turns true after a load that brought nothing, so it means that the waiting is
// over, not that there are setups.
void MarketPlaceView::arrived()
{
    loaded_ = true;
    header_->usePreferredCar();
    start();
    emit loaded();
}

SetupList MarketPlaceView::source() const
{
    return ui_.catalogue().marketSetups();
}

ListSource MarketPlaceView::sourceKind() const
{
    return ui_.catalogue().marketSource();
}

// The mark goes to setups not yet installed, while My Setups marks those saved online.
bool MarketPlaceView::highlighted(const Setup &setup) const
{
    return !ui_.catalogue().isLocal(setup);
}

SetupRows MarketPlaceView::narrow(SetupRows rows)
{
    // Installed setups leave the list unless the setting shows them; the count of the last
    // filtering that hid them stays while the setting is on.
    const bool showInstalled = ui_.settings().getSetting(kInstalledSetting).getValue().toBool();
    if (showInstalled)
        return rows;
    // The indices of the rows to keep, in their old order. With 10 rows of which 3 are local, kept
    // holds 7 indices and hiddenInstalled_ becomes 3; with none local the sizes match and the rows
    // go back untouched.
    std::vector<int> kept;
    kept.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!ui_.catalogue().isLocal(*rows.at(i)))
            kept.push_back(int(i));
    hiddenInstalled_ = int(rows.size()) - int(kept.size());
    return qsizetype(kept.size()) != rows.size() ? rows.reordered(kept) : rows;
}

void MarketPlaceView::shown()
{
    if (shownSetups_.isEmpty()) {
        // Without the service and without a copy of its last list there is nothing to
        // install: the page says so rather than counting installed setups.
        const ListSource kind = sourceKind();
        // Both conditions are needed: after a failed fetch there may still be a list to choose
        // from, and then the text about installed setups applies.
        const bool offline = ui_.catalogue().marketSetups().isEmpty() &&
                             (kind == ListSource::Unreachable || kind == ListSource::Failed);
        if (offline) {
            emptyText_->setText(kind == ListSource::Unreachable
                                    ? tr("Offline: the Marketplace could not be "
                                         "reached")
                                    : tr("The Marketplace could not be loaded"));
            emptyHint_->setText(tr("Press the refresh button at the top to try "
                                   "again."));
        } else {
            emptyText_->setText(tr("You've installed all available Setups for this filter (%1)")
                                    .arg(hiddenInstalled_));
            emptyHint_->setText(tr("Turn \"%1\" on to show already installed setups")
                                    .arg(ui_.settings().getSetting(kInstalledSetting).title));
        }
        // Changing the setting cannot bring up setups when there is no list to take them from, so
        // the button goes away in that case.
        openSettings_->setVisible(!offline);
        stack_->setCurrentWidget(empty_);
    } else {
        stack_->setCurrentWidget(list_);
    }
}

// Fills the slots with install, sharing and examine, in this order. For another user's setup the
// middle slot is the text "Shared by"; for an own one it is the tile that opens sharing.
void MarketPlaceView::bindTiles(BadgeRow *row, const SetupPtr &setup, bool animate)
{
    using Kind = BadgeRow::Slot::Kind;
    using Action = SetupActions::Action;
    const DataHandler &catalogue = ui_.catalogue();
    const QPointer<MarketPlaceView> self(this);
    std::array<BadgeRow::Slot, 3> cells;
    cells[0] = installSlot(setup);
    if (catalogue.isOther(*setup)) {
        cells[1] = BadgeRow::sharedBySlot(*setup);
    } else {
        cells[1].kind = Kind::Tile;
        cells[1].tile = tile(setup, Action::Share,
                             {.text = tr("SHARED"),
                              .selected = catalogue.isShared(*setup),
                              .onTap =
                                  [self, setup] {
                                      if (self)
                                          self->shareSetup(setup);
                                  },
                              .icon = QStringLiteral("share"),
                              .color = Theme::kGreen,
                              .tip = tr("Tap to choose who may borrow it.")});
    }
    // The examine tile does what the card's own examine button does.
    UiState &ui = ui_;
    cells[2].kind = Kind::Tile;
    // The local reference ui is captured because naming ui_ in the lambda would capture this
    // without a guard. The capture refers to the UiState object itself, so it does not dangle when
    // this method returns.
    cells[2].tile = {.text = tr("EXAMINE"),
                     .onTap =
                         [&ui, self, setup] {
                             if (self)
                                 SetupCard::examineSetup(ui, self, setup);
                         },
                     .icon = QStringLiteral("segment"),
                     .color = Theme::kGreen,
                     .tip = tr("Tap to see every value of this setup.")};
    row->setSlots(std::move(cells), animate);
}
