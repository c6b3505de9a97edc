// The scrolling list of setup cards that the setup pages share. Cards are made only for the
// rows on screen and reused while scrolling: the list's cost does not grow with the rows off
// screen, and showing a new list makes no widgets per setup. A card that shows the same
// setup before and after new data keeps its widgets, so its badges animate their change.
#pragma once

#include "domain/setup.h"
#include "logic/setup_filter.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <functional>

class SetupCard;
class UiState;

class SetupListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // What the calling page puts at the right end of each card.
    struct Delegate {
        // A new, empty trailing view for a card being made.
        std::function<QWidget *()> makeTrailing;
        // Shows `setup` in `trailing`; `animate` is true when the card showed the same setup
        // before (so a change of its state may animate), false when the card is reused for
        // another row.
        std::function<void(QWidget *trailing, const SetupPtr &setup, bool animate)> bindTrailing;
        // Whether the card of `setup` is drawn highlighted.
        std::function<bool(const Setup &setup)> highlighted;
    };

    SetupListView(UiState &ui, Delegate delegate, QWidget *parent = nullptr);

    // Shows `setups` in their order. The scroll position is kept where it can be.
    void setSetups(SetupRows setups);
    const SetupRows &setups() const { return setups_; }
    // Draws the rows on screen again from their setups (the catalogue changed).
    void refresh();

    // The cards on screen, top to bottom.
    QList<SetupCard *> visibleCards() const;
    // The card on screen that shows `setup`, or null.
    SetupCard *cardFor(const Setup &setup) const;
    // Every card made so far, shown or kept for reuse.
    int cardCount() const { return int(cards_.size()); }
    // Scrolls so that `row` is on screen.
    void scrollToRow(int row);

    static constexpr int kRowHeight = 120; // a card with its margin

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Rebind { New, All };
    void updateScrollBar();
    void layoutRows(Rebind rebind);
    SetupCard *takeFreeCard();

    UiState &ui_;
    Delegate delegate_;
    SetupRows setups_;
    QList<SetupCard *> cards_;          // every card made
    QHash<QString, SetupCard *> bound_; // the cards on screen, by the id of their setup
    QList<SetupCard *> free_;           // cards waiting for reuse, hidden
};
