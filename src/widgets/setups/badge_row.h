// The row of three badge slots at the right end of a setup card: each slot shows a tile,
// the text "Shared by" with a user's name, or nothing. The row is 400 wide and its slots
// share the width equally.
#pragma once

#include "domain/setup.h"
#include "widgets/controls/switcher.h"

#include <QWidget>
#include <array>

class QLabel;
class QStackedLayout;

class BadgeRow : public QWidget {
    Q_OBJECT
public:
    struct Slot {
        enum class Kind { Empty, Tile, SharedBy };
        Kind kind = Kind::Empty;
        Switcher::Params tile; // for Tile
        QString user;          // for SharedBy
    };

    explicit BadgeRow(QWidget *parent = nullptr);

    // The install tile of the setup pages: "INSTALLED", selected and green, when
    // `installed`; else "NOT INSTALLED" in grey.
    static Slot installSlot(bool installed, std::function<void()> onTap);
    // "Shared by" with the setup's user name, or "unknown" when it has none.
    static Slot sharedBySlot(const Setup &setup);

    // Shows the three slots; a tile that keeps showing a tile animates the change of its
    // look when `animate` is true.
    void setSlots(std::array<Slot, 3> cells, bool animate);

    Slot::Kind kind(int slot) const { return kinds_[slot]; }
    Switcher *tile(int slot) const { return tiles_[slot]; }
    QLabel *sharedBy(int slot) const { return sharedBy_[slot]; }

    // The one label size of the tiles shown (0: no labelled tile).
    qreal sharedLabelScale() const;

    static constexpr int kWidth = 400;

private:
    std::array<Slot::Kind, 3> kinds_{};
    std::array<QStackedLayout *, 3> stacks_{};
    std::array<Switcher *, 3> tiles_{};
    std::array<QLabel *, 3> sharedBy_{};
};
