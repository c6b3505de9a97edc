/*
 * Puts a header with a gear, a title and a close button above an embedded settings view, and opens
 * the whole through the navigator of a given page. Closing goes through the navigator as well, so
 * the close callback is handed over with the dialog when it is shown. The settings are read and
 * written by the embedded view; the dialog itself keeps no setting.
 */
#include "settings_dialog.h"

#include "widgets/controls/icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"
#include "widgets/settings/settings_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

SettingsDialog::SettingsDialog(UiState &ui, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *gear = new QLabel;
    gear->setObjectName(QStringLiteral("gear"));
    gear->setPixmap(Icons::pixmap(QStringLiteral("gear"), Theme::kText, 30));
    header->addWidget(gear);
    auto *title = new QLabel(QStringLiteral("SETTINGS"));
    title->setObjectName(QStringLiteral("title"));
    title->setFont(Theme::font(1.5, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::kPrimary.name()));
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title);
    header->addStretch();
    close_ = new QToolButton;
    close_->setObjectName(QStringLiteral("close"));
    close_->setToolTip(QStringLiteral("Close"));
    close_->setIcon(Icons::icon(QStringLiteral("close"), Theme::kText));
    close_->setIconSize(QSize(24, 24));
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    // The navigator is looked up at the click, because the dialog is constructed without a parent
    // and is handed to the navigator afterwards.
    connect(close_, &QToolButton::clicked, this, [this] {
        if (auto *nav = Navigator::of(this))
            nav->closeEntryOf(this);
    });
    header->addWidget(close_);
    column->addLayout(header);

    view_ = new SettingsView(ui, false, true);
    column->addWidget(view_, 1);
}

void SettingsDialog::show(UiState &ui, QWidget *context, std::function<void()> onDispose)
{
    Navigator *nav = Navigator::of(context);
    // Without a navigator no dialog appears, yet the callback still runs, so a caller that waits
    // for the end is not left waiting.
    if (!nav) {
        if (onDispose)
            onDispose();
        return;
    }
    nav->showDialog(new SettingsDialog(ui), {.name = QStringLiteral("settings"),
                                             .size = QSize(600, 500),
                                             .dismissible = true,
                                             .onClosed = std::move(onDispose)});
}
