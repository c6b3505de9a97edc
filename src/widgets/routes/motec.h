// The MoTeC page ("/motec"): the logs of the game's MoTeC folder, newest first, each with
// "Associate & Upload" or, once the service took it, "Done". It follows the folder watch:
// each change of the logs draws it again, keeping the cards of the logs it shows already.
// Drawn while a rescan refills the list, it shows the list as it stands; the rescan's
// signal draws it again once the list is complete and sorted.
#pragma once

#include "domain/motec_log.h"

#include <QWidget>
#include <memory>

class MotecLogListView;
class TitleGeneral;
class UiState;

class MoTec : public QWidget {
    Q_OBJECT
public:
    explicit MoTec(UiState &ui, QWidget *parent = nullptr);

    // The list shown: the watch's own list object, not a copy.
    const std::shared_ptr<MotecLogList> &logs() const { return logs_; }
    MotecLogListView *list() const { return list_; }
    TitleGeneral *bar() const { return bar_; }

    // Takes the watch's list again and draws it; does nothing once the page has closed.
    void redraw();
    // Opens the choice of the setup `log` was driven with.
    void associate(const MotecLogPtr &log);

    static constexpr int kTileWidth = 400;

private:
    bool isClosed() const;
    QWidget *tileFor(const MotecLogPtr &log);

    UiState &ui_;
    std::shared_ptr<MotecLogList> logs_;
    TitleGeneral *bar_;
    MotecLogListView *list_;
};
