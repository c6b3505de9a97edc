// A scrolling list of MoTeC log cards that makes cards only for the rows in view, so that a
// folder of thousands of logs costs no more than the rows shown. The list object is the
// caller's; the view reads it again at every redraw. A card stays with its log: a log that
// only moved to another row keeps its card, and only a log whose upload state changed gets
// a new one.
#pragma once

#include "domain/lap_summary.h"
#include "domain/motec_log.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class MotecCard;
class UiState;

class MotecLogListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Makes the view placed at the right end of a log's card; may return null.
    using TrailingFactory = std::function<QWidget *(const MotecLogPtr &log)>;

    MotecLogListView(UiState &ui, TrailingFactory trailing, QWidget *parent = nullptr);

    // Shows `logs` (held, not copied) and draws it.
    void setLogs(std::shared_ptr<MotecLogList> logs);
    const std::shared_ptr<MotecLogList> &logs() const { return logs_; }
    // Follows the list as it is now: cards of logs still in view stay, the others come
    // and go.
    void follow();
    // Makes every card in view anew (what the tiles may show changed).
    void redraw();

    // The logs' lap figures by the .ld's path; cards of logs not in it show none yet.
    using Figures = QHash<QString, std::optional<LapSummary>>;
    void setFigures(Figures figures);
    const Figures &figures() const { return figures_; }

    int rowCount() const;
    // The card of `row` while it is in view, else null.
    MotecCard *cardAt(int row) const;
    // The cards in view, top to bottom.
    QList<MotecCard *> visibleCards() const;
    // Scrolls so that `row` is in view.
    void scrollToRow(int row);

signals:
    // The figures of a log's card were tapped.
    void figuresTapped(const MotecLogPtr &log);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Shown {
        QPointer<MotecCard> card;
        MotecLogPtr log;
        bool uploaded = false; // what the card's tile showed when it was made
    };

    void layoutCards();
    void drop(Shown &shown);

    UiState &ui_;
    TrailingFactory trailing_;
    std::shared_ptr<MotecLogList> logs_ = std::make_shared<MotecLogList>();
    QHash<const Motec_log *, Shown> shown_; // the cards in view, by their log
    bool laying_ = false;
    Figures figures_;
};
