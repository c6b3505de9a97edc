/*
 * Keeps a small set of card widgets in step with the scroll position. Setting the list, resizing
 * and scrolling all end in layoutCards(), which works out the rows in view from the scroll bar,
 * drops the cards that no longer belong there and makes or moves the rest. Nothing here watches
 * the list itself, so whoever changes it in place has to call follow() afterwards.
 */
#include "widgets/motec/motec_log_list_view.h"

#include "widgets/motec/motec_card.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <algorithm>

MotecLogListView::MotecLogListView(UiState &ui, TrailingFactory trailing, QWidget *parent)
    : QAbstractScrollArea(parent), ui_(ui), trailing_(std::move(trailing))
{
    setObjectName(QStringLiteral("motecLogList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(MotecCard::kRowHeight / 3);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
}

void MotecLogListView::setLogs(std::shared_ptr<MotecLogList> logs)
{
    // A null list becomes an empty one, so logs_ can be dereferenced elsewhere without a check.
    logs_ = logs ? std::move(logs) : std::make_shared<MotecLogList>();
    follow();
}

void MotecLogListView::follow()
{
    layoutCards();
}

void MotecLogListView::redraw()
{
    // The map holds only guarded pointers, so clearing it alone would leave the old cards standing
    // on the viewport.
    for (Shown &shown : shown_)
        drop(shown);
    shown_.clear();
    layoutCards();
}

void MotecLogListView::setFigures(Figures figures)
{
    figures_ = std::move(figures);
    // Cards already made get their figures here; cards made later look them up in layoutCards().
    for (Shown &shown : shown_) {
        const auto it = shown.log->path ? figures_.constFind(*shown.log->path) : figures_.cend();
        if (shown.card && it != figures_.cend())
            shown.card->setFigures(*it);
    }
}

int MotecLogListView::rowCount() const
{
    return int(logs_->size());
}

MotecCard *MotecLogListView::cardAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const auto it = shown_.constFind(logs_->at(row).get());
    return it == shown_.cend() ? nullptr : it->card.data();
}

QList<MotecCard *> MotecLogListView::visibleCards() const
{
    QList<MotecCard *> out;
    for (const Shown &shown : shown_)
        if (shown.card)
            out << shown.card;
    // The hash keeps no order of its own, so the cards are sorted by their position.
    std::sort(out.begin(), out.end(), [](MotecCard *a, MotecCard *b) { return a->y() < b->y(); });
    return out;
}

void MotecLogListView::scrollToRow(int row)
{
    QScrollBar *bar = verticalScrollBar();
    // Moves no further than needed. With a viewport 300 high at value 0, row 5 spans 600 to 720,
    // so the value becomes 420 and the row ends at the lower edge.
    const int top = row * MotecCard::kRowHeight;
    if (top < bar->value())
        bar->setValue(top);
    else if (top + MotecCard::kRowHeight > bar->value() + viewport()->height())
        bar->setValue(top + MotecCard::kRowHeight - viewport()->height());
}

void MotecLogListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutCards();
}

void MotecLogListView::scrollContentsBy(int, int)
{
    // The offsets are not needed: each card's place is computed afresh from the bar's value
    // instead of being shifted.
    layoutCards();
}

void MotecLogListView::drop(Shown &shown)
{
    // A card may be in the middle of handling its own tap: it goes once that has ended.
    if (shown.card) {
        shown.card->hide();
        shown.card->deleteLater();
    }
    shown.card = nullptr;
}

void MotecLogListView::layoutCards()
{
    // The range's own change of the value comes back here; the value is read below.
    if (laying_)
        return;
    const QScopedValueRollback busy(laying_, true);
    const int rowHeight = MotecCard::kRowHeight;
    const int rows = rowCount();
    const int height = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, qMax(0, rows * rowHeight - height));
    bar->setPageStep(height);
    // With 10 rows in a viewport 300 high the range is 0 to 900. At value 250 the rows run from
    // 250 / 120 = 2 to 550 / 120 = 4, and row 2 is placed at y = -10, partly cut off. With no
    // rows, last is -1 and the loops do nothing.
    const int top = bar->value();
    const int first = top / rowHeight;
    const int last = rows == 0 ? -1 : qMin(rows - 1, (top + height) / rowHeight);

    // The logs in view; cards of other logs, or of a log whose upload state changed, go.
    QSet<const Motec_log *> inView;
    for (int row = first; row <= last; ++row)
        inView.insert(logs_->at(row).get());
    for (auto it = shown_.begin(); it != shown_.end();) {
        const bool stale =
            !inView.contains(it.key()) || !it->card || it->log->setupId.has_value() != it->uploaded;
        if (stale) {
            drop(*it);
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    for (int row = first; row <= last; ++row) {
        const MotecLogPtr &log = logs_->at(row);
        if (!log)
            continue;
        auto it = shown_.find(log.get());
        if (it == shown_.end()) {
            auto *card = new MotecCard(ui_, log, trailing_ ? trailing_(log) : nullptr, viewport());
            if (const auto known = log->path ? figures_.constFind(*log->path) : figures_.cend();
                known != figures_.cend())
                card->setFigures(*known);
            // `log` refers to an entry of the list, so the handler captures a copy that does not
            // depend on later changes to the list.
            connect(card, &MotecCard::figuresTapped, this,
                    [this, log] { emit figuresTapped(log); });
            it = shown_.insert(log.get(), {card, log, log->setupId.has_value()});
        }
        it->card->setGeometry(0, row * rowHeight - top, viewport()->width(), rowHeight);
        // A child added to a viewport that is already visible stays hidden until it is shown.
        it->card->show();
    }
}
