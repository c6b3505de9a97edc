/*
 * Places cards by hand over the viewport, each at its row's height minus the scroll offset. New
 * data, scrolling and resizing all end in layoutRows(), which works out the rows on screen and
 * gives each a card. Between its runs a card is either in bound_, shown under its row's key, or in
 * free_, hidden. The scroll bar's range has to be set before the rows are laid out, since the
 * layout reads its value.
 */
#include "widgets/setups/setup_list_view.h"

#include "widgets/frame/theme.h"
#include "widgets/setups/setup_card.h"

#include <QEvent>
#include <QScrollBar>
#include <QSet>
#include <algorithm>

SetupListView::SetupListView(UiState &ui, Delegate delegate, QWidget *parent)
    : QAbstractScrollArea(parent), ui_(ui), delegate_(std::move(delegate))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(kRowHeight / 3);
    Theme::fillBackground(viewport(), Theme::kPage);
    viewport()->setAutoFillBackground(true);
}

void SetupListView::setSetups(SetupRows setups)
{
    setups_ = std::move(setups);
    // The new range also clamps the scroll position. With a viewport 600 high at offset 5000, a
    // new list of 10 rows has the range 0 to 1200 - 600, so the offset becomes 600. That move may
    // lay out the rows by itself, but only with Rebind::New; the call below still binds the cards
    // that kept their key to the new data.
    updateScrollBar();
    layoutRows(Rebind::All);
}

void SetupListView::refresh()
{
    layoutRows(Rebind::All);
}

QList<SetupCard *> SetupListView::visibleCards() const
{
    // The hash has no order, so the cards are sorted by their position.
    QList<SetupCard *> out(bound_.begin(), bound_.end());
    std::sort(out.begin(), out.end(), [](SetupCard *a, SetupCard *b) { return a->y() < b->y(); });
    return out;
}

SetupCard *SetupListView::cardFor(const Setup &setup) const
{
    // Compares the pointer first, then with equals(), which can also match a different object for
    // the same setup.
    for (SetupCard *card : bound_)
        if (card->setup().get() == &setup || card->setup()->equals(setup))
            return card;
    return nullptr;
}

void SetupListView::scrollToRow(int row)
{
    // Moves only as far as needed. With a viewport 600 high at offset 0, row 7 spans 840 to 960,
    // so the offset becomes 360; a row wholly in view moves nothing.
    const int top = row * kRowHeight;
    QScrollBar *bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + kRowHeight > bar->value() + viewport()->height())
        bar->setValue(top + kRowHeight - viewport()->height());
}

void SetupListView::updateScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    const int total = int(setups_.size()) * kRowHeight;
    const int page = viewport()->height();
    bar->setPageStep(page);
    bar->setRange(0, qMax(0, total - page));
}

void SetupListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
    for (SetupCard *card : bound_)
        card->resize(viewport()->width(), kRowHeight);
    // A resize brings rows into view but changes no data, so cards that keep their row are not
    // bound again.
    layoutRows(Rebind::New);
}

void SetupListView::scrollContentsBy(int, int)
{
    layoutRows(Rebind::New);
}

SetupCard *SetupListView::takeFreeCard()
{
    if (!free_.isEmpty())
        return free_.takeLast();
    QWidget *trailing = delegate_.makeTrailing ? delegate_.makeTrailing() : nullptr;
    auto *card = new SetupCard(ui_, setups_.at(0), trailing, false, viewport());
    cards_.append(card);
    return card;
}

void SetupListView::layoutRows(Rebind rebind)
{
    const int offset = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int width = viewport()->width();
    const int count = int(setups_.size());
    const int first = qMax(0, offset / kRowHeight);
    // With offset 300 and height 600, rows 2 to 7 are on screen, the first one partly. For an
    // empty list this is -1: both row loops are skipped and every bound card is freed.
    const int last = qMin(count - 1, (offset + height - 1) / kRowHeight);

    // One key per row: the setup's id, made unique where a list holds an id twice.
    QStringList keys;
    QSet<QString> onScreen;
    for (int row = first; row <= last; ++row) {
        // If rows 3 and 5 share an id, row 5 gets the id followed by QChar(1) and "5". With equal
        // keys the second card would replace the first in `placed`, and the first would be lost to
        // both bound_ and free_.
        QString key = setups_.at(row)->id;
        if (onScreen.contains(key))
            key += QChar(1) + QString::number(row);
        onScreen.insert(key);
        keys.append(key);
    }
    // Cards whose setup is still on screen stay with it; the others become free.
    for (auto it = bound_.begin(); it != bound_.end();) {
        if (!onScreen.contains(it.key())) {
            it.value()->hide();
            free_.append(it.value());
            it = bound_.erase(it);
        } else {
            ++it;
        }
    }

    QHash<QString, SetupCard *> placed;
    placed.reserve(keys.size());
    for (int row = first; row <= last; ++row) {
        const SetupPtr &setup = setups_.at(row);
        const QString &key = keys[row - first];
        // take() empties bound_ as the loop goes, so no card is dropped when `placed` replaces it
        // at the end.
        SetupCard *card = bound_.take(key);
        const bool same = card != nullptr;
        if (!card)
            card = takeFreeCard();
        if (!same || rebind == Rebind::All) {
            card->setSetup(setup, delegate_.highlighted ? delegate_.highlighted(*setup) : false);
            if (delegate_.bindTrailing && card->trailing())
                delegate_.bindTrailing(card->trailing(), setup, same);
        }
        card->setGeometry(0, row * kRowHeight - offset, width, kRowHeight);
        card->show();
        placed.insert(key, card);
    }
    bound_ = std::move(placed);
}
