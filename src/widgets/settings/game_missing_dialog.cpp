/*
 * Shows a fixed-width message with a title and two text buttons that share one style. A click on
 * either button comes out as one of the widget's two signals. The widget does not close itself or
 * act on the choice, so that is up to whoever connects to those signals.
 */
#include "game_missing_dialog.h"

#include "widgets/frame/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

GameMissingDialog::GameMissingDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gameMissing"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 18);
    column->setSpacing(24);
    auto *title = new QLabel(QStringLiteral("Assetto Corsa Competizione was not found"));
    title->setObjectName(QStringLiteral("title"));
    // Dividing by the base text size turns 24 into a factor of that size, so the title stays at 24
    // if the base changes.
    title->setFont(Theme::font(24.0 / Theme::kTextSize));
    title->setWordWrap(true);
    column->addWidget(title);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    leave_ = new QPushButton(QStringLiteral("Leave app"));
    leave_->setObjectName(QStringLiteral("leave"));
    settings_ = new QPushButton(QStringLiteral("Go to settings"));
    settings_->setObjectName(QStringLiteral("settings"));
    for (auto *b : {leave_, settings_}) {
        b->setFixedHeight(40);
        b->setCursor(Qt::PointingHandCursor);
        // The radius of 20 is half the fixed height of 40, which gives the hover background round
        // ends; change the two together.
        b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; "
                                        "border: none; border-radius: 20px; padding: 0 14px; }"
                                        "QPushButton:hover { background: rgba(244,67,54,30); }")
                             .arg(Theme::kPrimary.name()));
        buttons->addWidget(b);
    }
    connect(leave_, &QPushButton::clicked, this, &GameMissingDialog::leaveApp);
    connect(settings_, &QPushButton::clicked, this, &GameMissingDialog::goToSettings);
    column->addLayout(buttons);
    setFixedWidth(480);
}
