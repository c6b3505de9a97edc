// The confirmation before a MoTeC log is sent with the setup it was driven with: the setup's
// card beside the log's card, the notice on how long the creator can download it, and the
// "Confirm and upload" tile, which a progress bar replaces once the upload reports progress.
// When the whole request has gone out, the catalogue reloads and a fresh MoTeC page takes
// the dialog's place.
#pragma once

#include "domain/motec_log.h"
#include "domain/setup.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class Navigator;
class QLabel;
class QProgressBar;
class Switcher;
class UiState;

class MotecConfirmation : public QWidget {
    Q_OBJECT
public:
    MotecConfirmation(UiState &ui, MotecLogPtr log, SetupPtr setup, QWidget *parent = nullptr);

    // Shows the dialog on top of `navigator`; a tap outside it closes it.
    static MotecConfirmation *open(UiState &ui, Navigator &navigator, MotecLogPtr log,
                                   SetupPtr setup);

    const MotecLogPtr &log() const { return log_; }
    const SetupPtr &setup() const { return setup_; }
    // From 0 (not started) to 1 (the whole request has gone out).
    double progress() const { return progress_; }

    Switcher *confirmTile() const { return confirm_; }
    QProgressBar *progressBar() const { return bar_; }
    // The line that tells why an upload failed; hidden while there is nothing to tell.
    QLabel *failureLabel() const { return failure_; }

    // Starts the upload (what "Confirm and upload" does).
    void confirm();
    // A progress report of the upload: bytes of the request sent so far and in all.
    void onProgress(qint64 sent, qint64 total);
    // Ends the attempt under way: the tile comes back with `reason` above it.
    void uploadFailed(const QString &reason);

    static constexpr QSize kSize{960, 340};
    // The waits around the reload that follows a complete upload.
    static constexpr int kWaitBeforeReloadMs = 900;
    static constexpr int kWaitAfterReloadMs = 100;

signals:
    // The reload after a complete upload has begun.
    void completing();

private:
    QCoro::Task<void> upload(int attempt);
    QCoro::Task<void> complete();
    void showProgress();
    bool isClosed() const;

    UiState &ui_;
    MotecLogPtr log_;
    SetupPtr setup_;
    double progress_ = 0;
    int attempt_ = 0; // each press of the tile starts a new one; older reports are ignored
    bool completing_ = false;
    Switcher *confirm_;
    QProgressBar *bar_;
    QLabel *failure_;
};
