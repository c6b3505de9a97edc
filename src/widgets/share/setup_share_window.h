// The sharing options of one published setup: who may borrow it, and the MoTeC logs other
// drivers sent for it, each with a download button.
#pragma once

#include "domain/motec_log.h"
#include "domain/setup.h"
#include "general/result.h"
#include "logic/sharing_info.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class Navigator;
class QComboBox;
class QLabel;
class SharedLogList;
class UiState;

class SetupShareWindow : public QWidget {
    Q_OBJECT
public:
    // Reads the sharing information at once.
    SetupShareWindow(UiState &ui, SetupPtr setup, QWidget *parent = nullptr);

    const SetupPtr &setup() const { return setup_; }

    // Shows the window for `setup` as a dialog on top of `navigator`; a tap outside it
    // closes it. `onClosed` runs once it has closed, however it closed.
    static SetupShareWindow *open(UiState &ui, Navigator &navigator, SetupPtr setup,
                                  std::function<void()> onClosed);

    // What the service reported last; none and empty until the first reply.
    const std::optional<QString> &borrowingPolicy() const { return borrowingPolicy_; }
    const MotecLogList &sharedLogs() const { return sharedLogs_; }

    // Reads the sharing information again and shows it.
    QCoro::Task<void> updateSharingInfo();
    // Sends `policy` ("nobody", "friends" or "everyone"), then shows what the service reports.
    QCoro::Task<void> changePolicy(QString policy);

    QString title() const;
    QComboBox *policyMenu() const { return policyMenu_; }
    QLabel *notice() const { return notice_; }
    QLabel *logsTitle() const { return logsTitle_; }
    // In place of the list while it has no log: that none was sent yet, or that the
    // service could not be asked.
    QLabel *noLogsText() const { return noLogs_; }
    SharedLogList *logList() const { return logList_; }

    static constexpr QSize kSize{800, 600};

signals:
    // A read of the sharing information has ended, whether or not it changed anything.
    void readEnded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Shows what `reading` yields once it has ended, if the window is still there.
    QCoro::Task<void> showReply(QCoro::Task<Result<SharingInfo>> reading);
    void apply(const Result<SharingInfo> &info);
    void redraw();
    void download(const MotecLogPtr &log);

    UiState &ui_;
    SetupPtr setup_;
    std::optional<QString> borrowingPolicy_;
    MotecLogList sharedLogs_;

    QLabel *title_;
    QComboBox *policyMenu_;
    QLabel *notice_;
    QLabel *logsTitle_;
    QLabel *noLogs_;
    // Whether the service has answered once since the window opened.
    bool answered_ = false;
    SharedLogList *logList_;
};
