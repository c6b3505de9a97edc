// A scrolling list of MoTeC log cards that makes cards only for the rows in view, so that a
// folder of thousands of logs costs no more than the rows shown. The list object is the
// caller's; the view reads it again at every redraw.
#pragma once

#include "domain/motec_log.h"

#include <QAbstractScrollArea>
#include <QMap>
#include <QPointer>
#include <functional>
#include <memory>

class MotecCard;

class MotecLogListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Makes the view placed at the right end of a log's card; may return null.
    using TrailingFactory = std::function<QWidget *(const MotecLogPtr &log)>;

    explicit MotecLogListView(TrailingFactory trailing, QWidget *parent = nullptr);

    // Shows `logs` (held, not copied) and draws it.
    void setLogs(std::shared_ptr<MotecLogList> logs);
    const std::shared_ptr<MotecLogList> &logs() const { return logs_; }
    // Makes the cards in view again from the list as it is now.
    void redraw();

    int rowCount() const;
    // The card of `row` while it is in view, else null.
    MotecCard *cardAt(int row) const;
    // The cards in view, top to bottom.
    QList<MotecCard *> visibleCards() const;
    // Scrolls so that `row` is in view.
    void scrollToRow(int row);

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

    TrailingFactory trailing_;
    std::shared_ptr<MotecLogList> logs_ = std::make_shared<MotecLogList>();
    QMap<int, Shown> shown_; // by row
    bool laying_ = false;
};
