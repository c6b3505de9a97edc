// The MoTeC page ("/motec"): the logs of the game's MoTeC folder, newest first, each with
// "Associate & Upload" or, once the service lists it as sent, "Done". The folder watch
// redraws it through the callback it leaves in the local library's updateFunctions. Drawn
// while a rescan refills the list, it shows the list as it stands; the rescan's callback
// draws it again once the list is complete and sorted.
#pragma once

#include "domain/motec_log.h"

#include <QWidget>
#include <memory>

class MotecLogListView;
class TitleGeneral;

class MoTec : public QWidget {
    Q_OBJECT
public:
    explicit MoTec(QWidget *parent = nullptr);
    ~MoTec() override;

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
    // The callback the page leaves with the watch; a closed page's one does nothing.
    struct Refresh;
    bool isClosed() const;
    QWidget *tileFor(const MotecLogPtr &log);

    std::shared_ptr<MotecLogList> logs_;
    TitleGeneral *bar_;
    MotecLogListView *list_;
};
