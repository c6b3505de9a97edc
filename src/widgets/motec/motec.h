// The MoTeC page ("/motec"): the logs of the game's MoTeC folder, newest first, each with
// "Associate & Upload" or, once the service took it, "Done". It follows the folder watch:
// each change of the logs draws it again, keeping the cards of the logs it shows already.
// Drawn while a rescan refills the list, it shows the list as it stands; the rescan's
// signal draws it again once the list is complete and sorted.
//
// Each card shows the log's lap figures once they have been read (off the user-interface
// thread, through the library's cache); a tap on them opens the lap chart. The page orders
// the logs by date (newest first) or by best lap (fastest first, logs without a best lap
// last, newest first among them), and leaves out the logs with fewer timed laps than the
// setting "motec_min_laps" asks for; a log whose figures are still being read stays.
#pragma once

#include "domain/motec_log.h"

#include <QHash>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class MotecLogListView;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
struct LapSummary;
class TitleGeneral;
class UiState;

class MoTec : public QWidget {
    Q_OBJECT
public:
    explicit MoTec(UiState &ui, QWidget *parent = nullptr);

    enum class Order { Date, BestLap };

    // The watch's own list object, not a copy. The list view shows it as it is while the
    // order is by date and no log is left out, else an ordered, filtered copy of it.
    const std::shared_ptr<MotecLogList> &logs() const { return logs_; }
    MotecLogListView *list() const { return list_; }
    TitleGeneral *bar() const { return bar_; }

    // Takes the watch's list again and draws it; does nothing once the page has closed.
    void redraw();
    // Opens the choice of the setup `log` was driven with.
    void associate(const MotecLogPtr &log);
    // Opens the lap chart of `log`; nothing when its figures hold no timed lap.
    void showLapChart(const MotecLogPtr &log);

    Order order() const { return order_; }
    void setOrder(Order order);
    QComboBox *orderMenu() const { return orderMenu_; }
    // Shown instead of the list while it has no card: why, and what to do.
    QWidget *emptyView() const { return empty_; }
    QLabel *emptyText() const { return emptyText_; }
    QLabel *emptyHint() const { return emptyHint_; }
    // "Open Settings", shown while no MoTeC folder was found.
    QPushButton *emptySettingsButton() const { return emptySettings_; }
    // The fewest timed laps a log needs to be listed (the setting; 0: every log).
    int minimumLaps() const;
    // The figures read so far, by the .ld's path.
    const QHash<QString, std::optional<LapSummary>> &figures() const;

    // The setting that leaves out logs with fewer timed laps.
    static const QString kMinimumLapsKey;

    static constexpr int kTileWidth = 400;

signals:
    // The figures of the logs shown have been read and given to their cards.
    void figuresRead();

private:
    QWidget *buildEmptyView();
    // Shows the list, or the empty view with the reason it is empty.
    void showEmptyState(qsizetype shown);
    bool isClosed() const;
    QWidget *tileFor(const MotecLogPtr &log);
    // Gives the list view the logs to show, in the page's order and filter.
    void showLogs();
    QCoro::Task<void> readFigures();

    UiState &ui_;
    std::shared_ptr<MotecLogList> logs_;
    TitleGeneral *bar_;
    MotecLogListView *list_;
    QComboBox *orderMenu_;
    QStackedWidget *stack_;
    QWidget *empty_;
    QLabel *emptyText_;
    QLabel *emptyHint_;
    QPushButton *emptySettings_;
    Order order_ = Order::Date;
    quint64 reads_ = 0; // reads of the figures started; only the latest one lands
};
