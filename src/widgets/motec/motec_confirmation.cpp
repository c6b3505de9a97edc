/*
 * Carries one upload of a log with its setup from the tap on the tile to the page that follows.
 * confirm() numbers an attempt and starts upload(), whose callbacks feed onProgress() and
 * uploadFailed(); the report that brings the progress to 1 starts complete(), which reloads the
 * catalogue and swaps the dialog for the MoTeC page. The state they share is attempt_, progress_
 * and completing_: work whose number no longer matches attempt_ leaves the dialog alone. The
 * coroutines can outlive the dialog, so they keep guarded pointers and copies and test them before
 * touching it.
 */
#include "widgets/motec/motec_confirmation.h"

#include "general/debug_log.h"
#include "general/start_chain.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "widgets/controls/switcher.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"
#include "widgets/motec/motec_card.h"
#include "widgets/setups/setup_card.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace {

QLabel *text(const QString &s, double scale = 1.0)
{
    auto *label = new QLabel(s);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(scale));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A heading over one of the two cards.
QWidget *column(const QString &heading, QWidget *card)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = text(heading, 1.3);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setContentsMargins(12, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(card);
    return box;
}

// What the dialog says of an upload that did not go through.
QString failureText(const Result<QByteArray> &result)
{
    // The switch has no default, so a compiler that checks enumerations can point out a value
    // added later. File and Status have sentences of their own; the other values share the one
    // after the switch.
    switch (result.failure) {
    case Failure::File:
        return QCoreApplication::translate("MotecConfirmation",
                                           "The log file could not be read; nothing was sent.");
    case Failure::Status:
        return QCoreApplication::translate("MotecConfirmation",
                                           "The upload failed: the service refused it (status %1).")
            .arg(result.status);
    case Failure::None:
    case Failure::NoSession:
    case Failure::NotSent:
    case Failure::Transport:
    case Failure::Unreadable:
    case Failure::Refused:
        break;
    }
    return QCoreApplication::translate("MotecConfirmation",
                                       "The upload failed: the service could not be reached.");
}

} // namespace

MotecConfirmation::MotecConfirmation(UiState &ui, MotecLogPtr log, SetupPtr setup, QWidget *parent)
    : QWidget(parent), ui_(ui), log_(std::move(log)), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("motecConfirmation"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 10, 8, 6);
    layout->setSpacing(2);

    layout->addWidget(text(tr("Confirm this combination of data"), 1.5));

    auto *cards = new QHBoxLayout;
    cards->setSpacing(0);
    cards->addWidget(column(tr("Setup"), new SetupCard(ui_, setup_, nullptr, true)), 1);
    cards->addWidget(column(tr("Motec-data"), new MotecCard(ui_, log_)), 1);
    layout->addLayout(cards);

    layout->addWidget(text(tr("Once you've confirmed, your Motec-data will be uploaded. "
                              "The Setup creator will be able to download it for up "
                              "to 30 days.")));
    layout->addWidget(text(tr("After this time, we do not guarantee the availability "
                              "of the data on our servers.")));

    // Built empty and hidden: the layout gives a hidden widget no room, so the line takes up space
    // only once uploadFailed() has filled it.
    failure_ = text(QString());
    failure_->setObjectName(QStringLiteral("uploadFailure"));
    failure_->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::kPrimary.name()));
    failure_->hide();
    layout->addWidget(failure_);

    confirm_ = new Switcher({.text = tr("Confirm and upload"),
                             .selected = false,
                             .onTap = [this] { confirm(); },
                             .color = Theme::kGreen});
    confirm_->setFixedHeight(52);
    layout->addWidget(confirm_);

    bar_ = new QProgressBar;
    bar_->setObjectName(QStringLiteral("uploadProgress"));
    // A thousand steps let the fraction in progress_ move the bar by tenths of a percent.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(8);
    bar_->setStyleSheet(
        QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                       "QProgressBar::chunk { background: %2; border-radius: 4px; }")
            .arg(Theme::kGrey800.name(), Theme::kPrimary.name()));
    bar_->hide();
    layout->addWidget(bar_);
    layout->addStretch();
}

MotecConfirmation *MotecConfirmation::open(UiState &ui, Navigator &navigator, MotecLogPtr log,
                                           SetupPtr setup)
{
    auto *dialog = new MotecConfirmation(ui, std::move(log), std::move(setup));
    navigator.showDialog(dialog, {.name = QStringLiteral("motec-confirm"), .size = kSize});
    return dialog;
}

bool MotecConfirmation::isClosed() const
{
    // A closed dialog waits hidden for its deletion; its navigator no longer holds it.
    const Navigator *nav = Navigator::of(this);
    // Without a navigator around it the dialog counts as open, so reports still take effect on it.
    return nav && !nav->entryOf(this);
}

void MotecConfirmation::confirm()
{
    // A tap is ignored once progress has been reported or the reload is under way. Before the
    // first report it is accepted and takes a new number, which cuts off the callbacks of the
    // attempt before it.
    if (progress_ > 0 || completing_)
        return;
    failure_->hide();
    startChain(upload(++attempt_), "MotecConfirm::upload");
}

QCoro::Task<void> MotecConfirmation::upload(int attempt)
{
    // The callbacks may run after the dialog has been deleted, so they reach it through this
    // pointer, which turns null by itself, and not through `this`.
    QPointer<MotecConfirmation> self(this);
    // Reports after the dialog has closed, or of an attempt given up, change nothing.
    const auto current = [self, attempt] {
        return self && self->attempt_ == attempt && !self->isClosed();
    };
    auto report = [self, current](qint64 sent, qint64 total) {
        if (current())
            self->onProgress(sent, total);
    };
    // Only a failure is acted on here; the move to the next page hangs on the progress reaching 1.
    auto finished = [self, current](const Result<QByteArray> &result) {
        if (current() && !result.ok())
            self->uploadFailed(failureText(result));
    };
    // These copies live in the coroutine's frame, so the log and the setup passed by reference
    // below stay valid for the whole upload even if the dialog and its members go.
    const MotecLogPtr log = log_;
    const SetupPtr setup = setup_;
    co_await ui_.catalogue().uploadMotecData(*log, *setup, std::move(report), std::move(finished));
}

void MotecConfirmation::onProgress(qint64 sent, qint64 total)
{
    // A total of 0 or less gives no fraction to compute. Reports after completion are dropped too,
    // so a repeated final one cannot start a second reload.
    if (total <= 0 || completing_)
        return;
    // 300 of 1200 bytes give 0.25, which puts the bar at 250. When sent equals total the division
    // yields exactly 1.0, so the equality tests on progress_ hold.
    progress_ = qBound(0.0, double(sent) / double(total), 1.0);
    showProgress();
    if (progress_ == 1.0) {
        completing_ = true;
        startChain(complete(), "MotecConfirm::complete");
    }
}

void MotecConfirmation::showProgress()
{
    if (progress_ <= 0) {
        bar_->hide();
        confirm_->show();
        return;
    }
    confirm_->hide();
    bar_->show();
    if (progress_ == 1.0) {
        // Sent; the moving bar stands until the page is replaced.
        bar_->setRange(0, 0);
    } else {
        // Needed on a retry, because an attempt that reached 1 before failing left the bar with
        // the range 0 to 0.
        bar_->setRange(0, 1000);
        bar_->setValue(int(progress_ * 1000));
    }
}

void MotecConfirmation::uploadFailed(const QString &reason)
{
    // The new number also stops a complete() that is still waiting: if attempt 1 was fully sent
    // and then failed, attempt_ becomes 2, and complete(), which kept 1, ends before it replaces
    // the page.
    ++attempt_;
    completing_ = false;
    progress_ = 0;
    showProgress();
    failure_->setText(reason);
    failure_->show();
}

QCoro::Task<void> MotecConfirmation::complete()
{
    using std::chrono::milliseconds;
    QPointer<MotecConfirmation> self(this);
    const int attempt = attempt_;
    // The reload runs even when the dialog has gone meanwhile, as long as the program's
    // state is there.
    const QPointer<DataHandler> catalogue(&ui_.catalogue());
    const QPointer<LocalManager> local(&ui_.local());
    // Copied now because the dialog, and log_ with it, may be gone when the list is searched at
    // the end.
    const QString name = log_->name;
    emit completing();
    co_await QCoro::sleepFor(milliseconds(kWaitBeforeReloadMs));
    if (!catalogue)
        co_return;
    DataHandler::InitOptions options;
    co_await catalogue->init(std::move(options));
    co_await QCoro::sleepFor(milliseconds(kWaitAfterReloadMs));
    // `self` has to be tested before attempt_ and isClosed(), which may be used only while the
    // dialog exists.
    if (!self || !catalogue || attempt_ != attempt || isClosed())
        co_return;
    QPointer<Navigator> nav = Navigator::of(this);
    if (!nav)
        co_return;
    // On top, the dialog's entry can be replaced directly. With something else above it, its own
    // entry is closed and the page opened as a new one; if there was no entry to close, nothing is
    // opened.
    if (nav->top() == this)
        nav->replace(QStringLiteral("/motec"));
    else if (nav->closeEntryOf(this))
        nav->open(QStringLiteral("/motec"));
    else
        co_return;

    // The service lists what it took; a log it does not list was refused or is still on
    // its way, and the page shows it without "Done".
    bool listed = false;
    if (local)
        for (const MotecLogPtr &log : *local->motecLogs())
            if (log && log->name == name && log->setupId)
                listed = true;
    if (!listed && nav) {
        dlog(QStringLiteral("the service does not list the upload of %1").arg(name));
        auto *message =
            new QLabel(tr("Upload not confirmed: the service does not list %1.").arg(name));
        message->setObjectName(QStringLiteral("uploadNotListed"));
        message->setTextFormat(Qt::PlainText);
        message->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::kText.name()));
        nav->showSnackBar(message, Theme::kCard, 6000);
    }
}
