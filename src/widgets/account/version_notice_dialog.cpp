/*
 * Builds the two version notices, outdated and update available, as one widget whose kind selects
 * the texts and the second button. The static show functions create it and hand it to the
 * navigator together with an onClosed callback. Buttons only close the navigator entry; the
 * consequence, ending the program or remembering the dismissal, sits in that callback, so it also
 * follows a tap beside the dialog.
 */
#include "version_notice_dialog.h"

#include "general/debug_log.h"
#include "logic/access_handler.h"
#include "logic/service_protocol.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QPushButton *textButton(const QString &text, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setFixedHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    // Focus is drawn like hover, so keyboard users see which button Enter or Space would reach.
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; "
                                         "border: none; border-radius: 20px; padding: 0 14px; }"
                                         "QPushButton:hover, QPushButton:focus { "
                                         "background: rgba(244,67,54,30); }")
                              .arg(Theme::kPrimary.name()));
    return button;
}

} // namespace

VersionNoticeDialog::VersionNoticeDialog(UiState &ui, Kind kind,
                                         std::optional<QDateTime> usableUntil, QWidget *parent)
    : QWidget(parent), ui_(ui), kind_(kind)
{
    const bool outdated = kind == Kind::Outdated;
    setObjectName(outdated ? QStringLiteral("versionOutdated") : QStringLiteral("versionUpdate"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 18);
    column->setSpacing(16);

    title_ = new QLabel(outdated ? QStringLiteral("This version is outdated")
                                 : QStringLiteral("There is an update Available"));
    title_->setObjectName(QStringLiteral("title"));
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Theme::font(24.0 / Theme::kTextSize));
    title_->setWordWrap(true);
    column->addWidget(title_);

    // The date is shown in local time, so the day can differ from the one in UTC: 23:30 UTC on 1
    // March reads as 2 March at UTC+1. Without a date the text stays empty for either kind.
    QString text;
    if (outdated && usableUntil)
        text = QStringLiteral("This Version is not usable anymore. Please update to a newer "
                              "version.");
    else if (!outdated && usableUntil)
        text = QStringLiteral("This Version is usable until ") +
               usableUntil->toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    text_ = new QLabel(text);
    text_->setObjectName(QStringLiteral("text"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setStyleSheet(
        QStringLiteral("color: %1;").arg(Theme::kSecondaryText.name(QColor::HexArgb)));
    // An empty label would still take its place and the column's spacing of 16, so it is hidden
    // and the title stands alone.
    text_->setVisible(!text.isEmpty());
    column->addWidget(text_);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    update_ = textButton(QStringLiteral("Update Now!"), QStringLiteral("update"));
    other_ = outdated
                 ? textButton(QStringLiteral("Exit the Application"), QStringLiteral("exit"))
                 : textButton(QStringLiteral("I'll update another time"), QStringLiteral("later"));
    buttons->addWidget(update_);
    buttons->addWidget(other_);
    column->addLayout(buttons);
    // With margins of 24 on both sides, 512 pixels remain for the title and text, which wrap there
    // and grow the dialog in height only.
    setFixedWidth(560);

    connect(update_, &QPushButton::clicked, this, [this] {
        // The page must be opened before the notice closes, because closing an outdated notice
        // calls ui.exit. An update notice stays open after this click and does not count as
        // dismissed until it is closed.
        openUpdatePage();
        // An outdated version may not go on: the browser has been asked, now the program ends.
        if (kind_ == Kind::Outdated)
            closeNotice();
    });
    // Both kinds share this slot; what "exit" or "later" does is decided by the onClosed callback
    // given at showing.
    connect(other_, &QPushButton::clicked, this, &VersionNoticeDialog::closeNotice);
}

QString VersionNoticeDialog::title() const
{
    return title_->text();
}

QString VersionNoticeDialog::text() const
{
    return text_->text();
}

// A missing openUrl handler or a false result from it only leaves a log line with the address. The
// caller is not told, so an outdated notice closes in that case too.
void VersionNoticeDialog::openUpdatePage()
{
    const QString address = Protocol::updatePageUrl(ui_.access().baseUrl());
    if (!ui_.openUrl || !ui_.openUrl(QUrl(address, QUrl::TolerantMode)))
        dlog(QStringLiteral("the browser did not open %1").arg(address));
}

void VersionNoticeDialog::closeNotice()
{
    // Closing runs what the notice does on every way out (see showOutdated and
    // showUpdateAvailable).
    if (Navigator *nav = Navigator::of(this))
        nav->closeEntryOf(this);
}

VersionNoticeDialog *VersionNoticeDialog::showOutdated(UiState &ui, Navigator &navigator,
                                                       std::optional<QDateTime> usableUntil)
{
    // The callback below captures `ui` by reference and not the notice, so it does not depend on
    // the widget still existing, but `ui` must outlive the dialog.
    auto *notice = new VersionNoticeDialog(ui, Kind::Outdated, std::move(usableUntil));
    // A stray Esc must not end the program: only a deliberate tap or the button does.
    navigator.showDialog(
        notice,
        {.name = kOutdatedName, .dismissible = true, .escapeCloses = false, .onClosed = [&ui] {
             dlog(QStringLiteral("this version is no longer usable; leaving"));
             // `exit` may be unset; then closing the notice only logs.
             if (ui.exit)
                 ui.exit(1);
         }});
    return notice;
}

VersionNoticeDialog *VersionNoticeDialog::showUpdateAvailable(UiState &ui, Navigator &navigator,
                                                              QDateTime usableUntil)
{
    auto *notice = new VersionNoticeDialog(ui, Kind::UpdateAvailable, std::move(usableUntil));
    navigator.showDialog(notice, {.name = kUpdateName, .dismissible = true, .onClosed = [&ui] {
                                      // VersionNotice::check reads this flag before its request
                                      // and again after it, so closing this notice also silences a
                                      // check that is still waiting for its answer.
                                      ui.access().setVersionNoticeDismissed(true);
                                  }});
    return notice;
}
