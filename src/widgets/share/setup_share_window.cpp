/*
 * Shows who a setup is shared with and the logs sent with it, and sends a newly picked policy to
 * the service. The first read and each policy change give the same kind of reply, which goes
 * through showReply() to apply(), is stored in the fields, and is then drawn by redraw(). The menu
 * follows the policy last reported, not the last pick. Replies may arrive after the window was
 * closed, so a guarded pointer is checked before the window is touched.
 */
#include "setup_share_window.h"

#include "general/debug_log.h"
#include "general/start_chain.h"
#include "logic/data_handler.h"
#include "logic/service_protocol.h"
#include "shared_log_list.h"
#include "widgets/controls/elided_label.h"
#include "widgets/controls/icons.h"
#include "widgets/frame/modal_layer.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 24;

QLabel *iconLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setPixmap(Icons::pixmap(name, Theme::kText, kIconSize));
    label->setFixedSize(kIconSize, kIconSize);
    return label;
}

// Plain text is set because QLabel otherwise guesses the format and would treat text that looks
// like HTML as markup.
QLabel *plainLabel(const QString &text, const QFont &font)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// A bar of the page: an icon at its left end and a title beside it.
QWidget *iconBar(const QString &icon, QLabel *title, int leftInset)
{
    auto *bar = new QWidget;
    bar->setFixedHeight(Theme::kBarHeight);
    auto *row = new QHBoxLayout(bar);
    // The inset makes up for the margins around the bar: the title bar has none and passes 16, the
    // logs bar sits in a body with a margin of 10 and passes 6, so both icons start at 16.
    row->setContentsMargins(leftInset, 0, 16, 0);
    row->setSpacing(24);
    row->addWidget(iconLabel(icon));
    // A long name is cut at the window's edge instead of widening it.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    return bar;
}

} // namespace

// `setup` may be null: the title then has no name, and neither the read nor a policy change is
// sent.
SetupShareWindow::SetupShareWindow(UiState &ui, SetupPtr setup, QWidget *parent)
    : QWidget(parent), ui_(ui), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("shareWindow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // A long name ends in "…" at the window's edge; the tooltip holds it whole.
    title_ = new ElidedLabel(tr("%1 - Sharing options").arg(setup_ ? setup_->name : QString()));
    title_->setFont(Theme::font(20.0 / Theme::kTextSize));
    title_->setObjectName(QStringLiteral("title"));
    column->addWidget(iconBar(QStringLiteral("share"), title_, 16));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 10);
    body->setSpacing(0);

    // As high as a drop-down's tap target, so the menu does not crowd the bar above it.
    auto *policyLine = new QWidget;
    policyLine->setMinimumHeight(48);
    auto *policyRow = new QHBoxLayout(policyLine);
    policyRow->setContentsMargins(0, 0, 0, 0);
    policyRow->setSpacing(10);
    policyRow->addWidget(plainLabel(tr("Who should this setup be shared with?"), Theme::font()));
    policyMenu_ = new QComboBox;
    policyMenu_->setObjectName(QStringLiteral("policyMenu"));
    policyMenu_->setAccessibleName(tr("Who should this setup be shared with?"));
    policyMenu_->setCursor(Qt::PointingHandCursor);
    policyMenu_->setMinimumWidth(140);
    policyMenu_->setMinimumHeight(32);
    // Each entry carries the policy value as its data. The pick handler sends that data and
    // redraw() looks it up, so the labels can be translated freely.
    policyMenu_->addItem(tr("Nobody"), Protocol::Policy::nobody);
    policyMenu_->addItem(tr("Friends"), Protocol::Policy::friends);
    policyMenu_->addItem(tr("Everyone"), Protocol::Policy::everyone);
    // Adding the first entry selects it, which would show "Nobody" before the service has said so;
    // -1 leaves the menu blank.
    policyMenu_->setCurrentIndex(-1);
    // Every pick is sent, also one of the entry already shown.
    connect(policyMenu_, &QComboBox::activated, this, [this](int index) {
        // The activated signal comes only from the user's picks, so the setCurrentIndex() calls in
        // redraw() send nothing back to the service.
        const QString value = policyMenu_->itemData(index).toString();
        if (!value.isEmpty())
            startChain(changePolicy(value), "SetupShareWindow::changePolicy");
    });
    policyRow->addWidget(policyMenu_);
    policyRow->addStretch();
    body->addWidget(policyLine);

    notice_ = plainLabel(tr("Once someone has installed your setup, it will not be "
                            "uninstalled until they do so.\nDisabling sharing will "
                            "have no effect on their copy of the setup."),
                         Theme::font(1.2));
    notice_->setObjectName(QStringLiteral("notice"));
    notice_->setWordWrap(true);
    notice_->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::kPrimary.name()));
    body->addWidget(notice_);
    body->addSpacing(25);

    logsTitle_ = plainLabel(QString(), Theme::font(20.0 / Theme::kTextSize));
    logsTitle_->setObjectName(QStringLiteral("logsTitle"));
    body->addWidget(iconBar(QStringLiteral("download"), logsTitle_, 6));

    logList_ = new SharedLogList;
    logList_->setObjectName(QStringLiteral("sharedLogs"));
    connect(logList_, &SharedLogList::downloadRequested, this, &SetupShareWindow::download);
    // The list and the noLogs_ text below have the same stretch and share this place: redraw()
    // shows one and hides the other.
    body->addWidget(logList_, 1);
    noLogs_ = plainLabel(QString(), Theme::font(1.1));
    noLogs_->setObjectName(QStringLiteral("noLogs"));
    noLogs_->setWordWrap(true);
    noLogs_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    noLogs_->setContentsMargins(16, 24, 16, 0);
    noLogs_->setStyleSheet(
        QStringLiteral("color: %1;").arg(Theme::kSecondaryText.name(QColor::HexArgb)));
    body->addWidget(noLogs_, 1);
    column->addLayout(body, 1);

    // Shows the waiting text before the request starts. The request comes last because a reply
    // that is ready at once would reach apply() from here, which needs all the widgets built.
    redraw();
    startChain(updateSharingInfo(), "SetupShareWindow::updateSharingInfo");
}

SetupShareWindow *SetupShareWindow::open(UiState &ui, Navigator &navigator, SetupPtr setup,
                                         std::function<void()> onClosed)
{
    auto *window = new SetupShareWindow(ui, std::move(setup));
    // The window is created without a parent and handed to the navigator, which also gets
    // `onClosed`; the window itself does not know of it.
    navigator.showDialog(window, {.name = QStringLiteral("share"),
                                  .size = kSize,
                                  .dismissible = true,
                                  .onClosed = std::move(onClosed)});
    return window;
}

QString SetupShareWindow::title() const
{
    return title_->text();
}

// Reads no member after the co_await, because the window may have been destroyed by then. The same
// holds for changePolicy().
QCoro::Task<void> SetupShareWindow::updateSharingInfo()
{
    if (!setup_)
        co_return;
    auto read = ui_.catalogue().getSharingInfo(*setup_);
    co_await showReply(std::move(read));
}

// The policy is taken by value so that the coroutine owns the text, whatever becomes of the
// caller's string.
QCoro::Task<void> SetupShareWindow::changePolicy(QString policy)
{
    if (!setup_)
        co_return;
    auto change = ui_.catalogue().setSharingPolicy(*setup_, std::move(policy));
    co_await showReply(std::move(change));
}

QCoro::Task<void> SetupShareWindow::showReply(QCoro::Task<Result<SharingInfo>> reading)
{
    // Must be made before the wait: afterwards `this` may dangle, and only the guarded pointer can
    // tell.
    const QPointer<SetupShareWindow> self(this);
    const Result<SharingInfo> info = co_await std::move(reading);
    if (!self)
        co_return;
    apply(info);
}

// Stores a good reply and draws again in either case. If "Friends" was reported, the user picks
// "Everyone" and the request fails, borrowingPolicy_ still holds the friends value and redraw()
// puts the menu back to "Friends".
void SetupShareWindow::apply(const Result<SharingInfo> &info)
{
    if (info.ok()) {
        // Stays true from the first good reply on, so a later failure keeps the logs and texts
        // already shown.
        answered_ = true;
        borrowingPolicy_ = info.value.borrowingPolicy;
        sharedLogs_ = info.value.sharedLogs;
    }
    // Also without a reply: a pick that was not taken shows the policy reported before.
    redraw();
    // Has to follow redraw(), which writes the waiting text while nothing has been answered.
    if (!info.ok() && !answered_)
        noLogs_->setText(tr("Offline: the logs sent with this setup could not be "
                            "loaded."));
    // Sent after failures and policy changes too, not just after a successful first read.
    emit readEnded();
}

void SetupShareWindow::redraw()
{
    // -1 leaves the menu blank. It stays so before the first reply, and findData() also gives -1
    // for a policy that is not among the entries.
    int shown = -1;
    if (borrowingPolicy_)
        shown = policyMenu_->findData(*borrowingPolicy_);
    policyMenu_->setCurrentIndex(shown);
    logsTitle_->setText(tr("Shared Motec-logs (%1)").arg(sharedLogs_.size()));
    logList_->setLogs(sharedLogs_);
    const bool none = sharedLogs_.isEmpty();
    logList_->setVisible(!none);
    noLogs_->setVisible(none);
    if (none)
        noLogs_->setText(answered_ ? tr("No MoTeC logs yet. When a driver uploads a log driven "
                                        "with this setup, it shows here for 30 days.")
                                   : tr("Asking the service for the logs sent with this "
                                        "setup..."));
}

void SetupShareWindow::download(const MotecLogPtr &log)
{
    // `openUrl` is a function that may be unset; without it a tap does nothing.
    if (!log || !ui_.openUrl)
        return;
    const QString address = ui_.catalogue().motecDownloadUrl(*log);
    // TolerantMode lets QUrl correct small encoding mistakes, such as a space in the address,
    // instead of rejecting it. A refusal is only logged, not shown to the user.
    if (!ui_.openUrl(QUrl(address, QUrl::TolerantMode)))
        dlog(QStringLiteral("the browser did not open the download of %1").arg(log->id));
}

void SetupShareWindow::paintEvent(QPaintEvent *)
{
    // A card clipped to the dialog's rounded shape: the top bar in the card colour over the
    // page colour.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), ModalLayer::kRadius, ModalLayer::kRadius);
    // The clip must be set before the fills, so that the corners outside the rounded shape stay
    // unpainted. The bar is filled second because the page colour covers the whole area.
    p.setClipPath(shape);
    p.fillRect(rect(), Theme::kPage);
    p.fillRect(QRect(0, 0, width(), Theme::kBarHeight), Theme::kCard);
}
