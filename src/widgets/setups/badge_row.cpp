/*
 * Shows three equal cells in a row, each of which can be empty, a tappable tile or a "Shared by"
 * text. The widgets for every kind are created once and stacked, and setSlots() fills and raises
 * the one that is needed. The kinds it records also decide which tiles take part in the common
 * label size, which the tiles ask for through a callback.
 */
#include "badge_row.h"

#include "widgets/frame/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>

BadgeRow::BadgeRow(QWidget *parent) : QWidget(parent)
{
    setFixedWidth(kWidth);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        auto *slot = new QWidget;
        stacks_[i] = new QStackedLayout(slot);
        // The order of adding fixes the stack's indexes, which setSlots() uses as numbers: 0
        // empty, 1 tile, 2 shared by.
        stacks_[i]->addWidget(new QWidget); // empty
        tiles_[i] = new Switcher({});
        stacks_[i]->addWidget(tiles_[i]);
        sharedBy_[i] = new QLabel;
        sharedBy_[i]->setTextFormat(Qt::PlainText);
        sharedBy_[i]->setAlignment(Qt::AlignCenter);
        sharedBy_[i]->setFont(Theme::font(Switcher::kTextScale));
        sharedBy_[i]->setWordWrap(true);
        stacks_[i]->addWidget(sharedBy_[i]);
        row->addWidget(slot, 1);
    }
    // The labels of a row keep one size: the smallest that every tile shown fits.
    for (Switcher *tile : tiles_)
        tile->setSharedScale([this] { return sharedLabelScale(); });
}

// Zero stands for "no size yet" and is skipped as a tile's own size: 1.0, 0 and 0.8 give 0.8. The
// result is 0 when no shown tile with a label has a size.
qreal BadgeRow::sharedLabelScale() const
{
    qreal shared = 0;
    for (int i = 0; i < 3; ++i) {
        if (kinds_[i] != Slot::Kind::Tile || !tiles_[i]->hasLabel())
            continue;
        const qreal own = tiles_[i]->fittingScale();
        if (own > 0 && (shared == 0 || own < shared))
            shared = own;
    }
    return shared;
}

BadgeRow::Slot BadgeRow::installSlot(bool installed, std::function<void()> onTap)
{
    return {
        .kind = Slot::Kind::Tile,
        .tile = {.text = installed ? QStringLiteral("INSTALLED") : QStringLiteral("NOT INSTALLED"),
                 .selected = installed,
                 .onTap = std::move(onTap),
                 .icon = QStringLiteral("install_desktop"),
                 .color = Theme::kGreen,
                 .unselectedColor = Theme::kGrey,
                 .tip = installed ? QStringLiteral("Installed in the game's Setups folder. "
                                                   "Tap to uninstall it.")
                                  : QStringLiteral("Tap to install it into the game's Setups "
                                                   "folder.")},
        .user = {}};
}

BadgeRow::Slot BadgeRow::sharedBySlot(const Setup &setup)
{
    // The fallback covers a missing username; one that is present but empty is shown empty.
    return {.kind = Slot::Kind::SharedBy,
            .tile = {},
            .user = setup.username.value_or(QStringLiteral("unknown"))};
}

void BadgeRow::setSlots(std::array<Slot, 3> cells, bool animate)
{
    for (int i = 0; i < 3; ++i) {
        Slot &slot = cells[i];
        // Read before the kind is overwritten. A change is animated just between two tiles in the
        // same cell; a tile that replaces a text or an empty cell appears at once.
        const bool wasTile = kinds_[i] == Slot::Kind::Tile;
        kinds_[i] = slot.kind;
        switch (slot.kind) {
        case Slot::Kind::Empty:
            stacks_[i]->setCurrentIndex(0);
            break;
        case Slot::Kind::Tile:
            tiles_[i]->setParams(std::move(slot.tile), animate && wasTile);
            stacks_[i]->setCurrentIndex(1);
            break;
        case Slot::Kind::SharedBy:
            sharedBy_[i]->setText(QStringLiteral("Shared by\n") + slot.user);
            stacks_[i]->setCurrentIndex(2);
            break;
        }
    }
}
