/*
 * Asks which setup was driven in a MoTeC log. The constructor collects the setups with the log's
 * car and track once and makes a highlighted card for each, so an open dialog does not follow
 * later changes to the library. A setup shared by someone else ends in a Select tile, the user's
 * own in a label without one. A choice closes this dialog first and then opens the confirmation
 * with the log and the setup.
 */
#include "motec_setup_choice.h"

#include "logic/data_handler.h"
#include "motec_confirm.h"
#include "setup_widget_card.h"
#include "switcher.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Plain text format keeps markup in a user name or a track name from being rendered as rich text.
QLabel *text(const QString &s, double scale, Qt::Alignment alignment)
{
    auto *label = new QLabel(s);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(scale));
    label->setAlignment(alignment);
    return label;
}

} // namespace

// `log` has been moved from when the candidates are gathered, so they are read through `log_`.
// This needs `log_` declared before `setups_` in the class, and a log that is not null.
MotecSetupChoice::MotecSetupChoice(MotecLogPtr log, QWidget *parent)
    : QWidget(parent), log_(std::move(log)), setups_(candidates(*log_))
{
    setObjectName(QStringLiteral("motecSetupChoice"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 16, 8, 8);
    layout->setSpacing(10);
    auto *heading = text(QStringLiteral("Select the Setup you've used during this session."), 1.5,
                         Qt::AlignCenter);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Cards are appended in the order of `setups_`, so one index means the same setup in both
    // lists.
    for (const SetupPtr &setup : setups_) {
        auto *card = new SetupCard(setup, trailingFor(setup), true);
        cards_ << card;
        column->addWidget(card);
    }
    if (setups_.isEmpty()) {
        // Without a word the empty dialog would look like one that failed to load.
        auto *none = text(QStringLiteral("There is no setup of the %1 at %2 in your library or "
                                         "on the marketplace.")
                              .arg(log_->getHumanCar(), log_->getHumanTrack()),
                          1.0, Qt::AlignCenter);
        none->setObjectName(QStringLiteral("noSetups"));
        none->setWordWrap(true);
        column->addSpacing(24);
        column->addWidget(none);
    }
    // Takes the height left over by a short list, so that the cards stay together at the top.
    column->addStretch();
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
}

MotecSetupChoice *MotecSetupChoice::open(Navigator &navigator, MotecLogPtr log)
{
    auto *dialog = new MotecSetupChoice(std::move(log));
    navigator.showDialog(dialog, {.name = QStringLiteral("motec-setups"), .size = kSize});
    return dialog;
}

// Car and track must both be equal: the same car at another track is left out. Null entries are
// skipped, and the order of the library is kept.
SetupList MotecSetupChoice::candidates(const Motec_log &log)
{
    SetupList out;
    for (const SetupPtr &setup : DataHandler::allSetups())
        if (setup && setup->track == log.track && setup->getCarString() == log.car)
            out << setup;
    return out;
}

// Null for an index out of range and for the user's own setup, whose box holds a label but no
// Switcher to find.
Switcher *MotecSetupChoice::selectTile(int index) const
{
    if (index < 0 || index >= cards_.size() || !cards_[index]->trailing())
        return nullptr;
    return cards_[index]->trailing()->findChild<Switcher *>();
}

// The fixed width gives each card's right end the same room, whether it holds the label or the
// sharer and the tile.
QWidget *MotecSetupChoice::trailingFor(const SetupPtr &setup)
{
    auto *box = new QWidget;
    box->setFixedWidth(kTrailingWidth);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (!DataHandler::isOther(*setup)) {
        auto *own = text(QStringLiteral("YOUR SETUP"), 1.3, Qt::AlignCenter);
        own->setObjectName(QStringLiteral("yourSetup"));
        row->addWidget(own, 1);
        return box;
    }
    auto *sharer = new QWidget;
    auto *texts = new QVBoxLayout(sharer);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addStretch();
    auto *sharedBy = text(QStringLiteral("Shared by"), 1.0, Qt::AlignCenter);
    sharedBy->setObjectName(QStringLiteral("sharedBy"));
    texts->addWidget(sharedBy);
    auto *user = text(setup->username.value_or(QStringLiteral("unknown")), 1.3, Qt::AlignCenter);
    user->setObjectName(QStringLiteral("username"));
    texts->addWidget(user);
    texts->addStretch();
    row->addWidget(sharer, 1);
    // The tile's action holds a guarded pointer, so a tap handled after the dialog is gone does
    // nothing.
    QPointer<MotecSetupChoice> self(this);
    auto *tile = new Switcher({.text = QStringLiteral("Select"),
                               .selected = false,
                               .onTap =
                                   [self, setup] {
                                       if (self)
                                           self->select(setup);
                                   },
                               .color = Theme::kGreen});
    tile->setFixedHeight(56);
    // With the width hint ignored, the row's stretch decides how wide the tile gets, not the
    // length of its text.
    tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(tile, 1);
    return box;
}

void MotecSetupChoice::select(const SetupPtr &setup)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // Navigator and log are held in locals before the entry closes, so that opening the
    // confirmation reads no member of a dialog that may be on its way out.
    const MotecLogPtr log = log_;
    nav->closeEntryOf(this);
    MotecConfirmation::open(*nav, log, setup);
}
