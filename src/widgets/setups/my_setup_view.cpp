/*
 * Builds the page of the user's setups, fills the badges of their cards and hands saving online
 * and taking offline to the shared actions object. The body holds the list and the drop hint one
 * over the other: drag events on it go through eventFilter(), which changes dropHover_ and starts
 * fade_, and applyFade() turns these two into what is visible. importBusy_ is raised by an
 * accepted drop and lowered by the timer importLock_ or by finishImport(). Unlike the Marketplace
 * page, this one starts with what the catalogue holds, without waiting for a list.
 */
#include "widgets/setups/my_setup_view.h"

#include "general/start_chain.h"
#include "logic/data_handler.h"
#include "widgets/account/version_notice.h"
#include "widgets/controls/short_message.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/page_frame.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"
#include "widgets/setups/badge_row.h"
#include "widgets/setups/setup_list_view.h"

#include <QPointer>
#include <QStackedLayout>

MySetupView::MySetupView(UiState &ui, QWidget *parent)
    : SetupListPage(ui, VP::MySetups, QStringLiteral("Meine Setups"), parent)
{
    setObjectName(QStringLiteral("/mysetups"));

    // The body: the list and the drop hint on top of each other, one of them shown.
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("dropTarget"));
    // Qt hands a drag to the nearest parent that accepts drops, so drags over child widgets that
    // do not accept them arrive at body_ too. The filter lets this class handle them without a
    // widget subclass for the body.
    body_->setAcceptDrops(true);
    body_->installEventFilter(this);
    auto *stack = new QStackedLayout(body_);
    // StackAll allows both widgets to be visible together, which the cross-fade needs; the default
    // mode would show the current one alone. As it hides nothing by itself, the start state is set
    // with hide() and show() below.
    stack->setStackingMode(QStackedLayout::StackAll);
    content_ = column(list_);
    hint_ = buildDropHint();
    stack->addWidget(content_);
    stack->addWidget(hint_);
    hint_->hide();
    content_->show();
    frame_->setBody(body_);

    // The values of a full fade; setDropHover() sets all three anew before it starts the
    // animation.
    fade_.setDuration(kFadeMs);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { applyFade(); });
    // The last value arrives while the animation still counts as running, so valueChanged alone
    // would leave the opacity effects in place. finished comes after the state has changed and
    // lets applyFade() settle the page.
    connect(&fade_, &QVariantAnimation::finished, this, [this] { applyFade(); });

    importLock_.setSingleShot(true);
    importLock_.setInterval(kImportLockMs);
    // The timer lets new drops in even when the file was refused or the dialog was dismissed,
    // cases in which finishImport() does not run.
    connect(&importLock_, &QTimer::timeout, this, [this] { importBusy_ = false; });

    // Creating the page: the preferred car, the list, the version check.
    header_->usePreferredCar();
    start();
    startChain(VersionNotice::check(ui_, this), "VersionNotice::check");
}

SetupList MySetupView::source() const
{
    return ui_.catalogue().allSetups();
}

ListSource MySetupView::sourceKind() const
{
    return ui_.catalogue().cloudSource();
}

bool MySetupView::highlighted(const Setup &setup) const
{
    return ui_.catalogue().isOnline(setup);
}

// Three cases decide the slots. For another user's setup the first slot stays Empty and the second
// reads "Shared by"; an own setup saved online gets SAVED and its borrowing policy; an own setup
// that is only local gets LOCAL and UNAVAILABLE. The install slot ends the row in each case.
void MySetupView::bindTiles(BadgeRow *row, const SetupPtr &setup, bool animate)
{
    using Kind = BadgeRow::Slot::Kind;
    using Action = SetupActions::Action;
    const DataHandler &catalogue = ui_.catalogue();
    const QPointer<MySetupView> self(this);
    const bool other = catalogue.isOther(*setup);
    const bool online = catalogue.isOnline(*setup);
    std::array<BadgeRow::Slot, 3> cells;

    if (!other) {
        cells[0].kind = Kind::Tile;
        if (online)
            cells[0].tile = tile(setup, Action::TakeOffline,
                                 {.text = tr("SAVED"),
                                  .onTap =
                                      [self, setup] {
                                          if (self)
                                              startChain(self->takeOfflineSetup(setup),
                                                         "MySetupView::takeOfflineSetup");
                                      },
                                  .icon = QStringLiteral("cloud"),
                                  .color = Theme::kGreen,
                                  .tip = tr("Saved online. Tap to take it offline: "
                                            "the online copy is removed.")});
        else
            cells[0].tile =
                tile(setup, Action::Publish,
                     {.text = tr("LOCAL"),
                      .onTap =
                          [self, setup] {
                              if (self)
                                  startChain(self->uploadSetup(setup), "MySetupView::uploadSetup");
                          },
                      .icon = QStringLiteral("cloud_off"),
                      .color = Theme::kPrimary,
                      .tip = tr("Only on this computer. Tap to save it online.")});
    }

    if (other) {
        cells[1] = BadgeRow::sharedBySlot(*setup);
    } else if (online) {
        cells[1].kind = Kind::Tile;
        cells[1].tile = tile(setup, Action::Share,
                             {.text = setup->borrowingPolicy.toUpper(),
                              .selected = catalogue.isShared(*setup),
                              .onTap =
                                  [self, setup] {
                                      if (self)
                                          self->shareSetup(setup);
                                  },
                              .icon = QStringLiteral("share"),
                              .color = Theme::kGreen,
                              .unselectedColor = Theme::kPrimary,
                              .tip = tr("Tap to choose who may borrow it.")});
    } else {
        cells[1].kind = Kind::Tile;
        // No onTap is given: there is no online copy to share until the setup has been saved
        // through the LOCAL tile.
        cells[1].tile = {.text = tr("UNAVAILABLE"),
                         .icon = QStringLiteral("share"),
                         .color = Theme::kGrey,
                         .tip = tr("Save it online to share it.")};
    }

    cells[2] = installSlot(setup);
    row->setSlots(std::move(cells), animate);
}

// A host set on the actions object is preferred; otherwise the navigator around this page shows
// the message.
void MySetupView::showMessage(const QString &text)
{
    ShortMessage::show(ui_.actions().host(this), text);
}

// Not a coroutine itself: it passes on the task of publish(), so nothing here runs after the
// request. A second call for the same setup while the first still waits for its answer ends
// without effect.
QCoro::Task<void> MySetupView::uploadSetup(SetupPtr setup)
{
    return ui_.actions().publish(std::move(setup), this);
}

QCoro::Task<void> MySetupView::takeOfflineSetup(SetupPtr setup)
{
    return ui_.actions().takeOffline(std::move(setup), this);
}
