/*
 * Shows the notice that stands before the MoTeC tab and turns the user's answer into a page
 * change. Both tiles replace the current page through the navigator: agreeing stores the consent
 * and goes on to the MoTeC page, leaving goes to the user's setups and stores nothing. The widget
 * keeps no state of its own about the answer.
 */
#include "motec_warning.h"

#include "logic/settings_handler.h"
#include "widgets/controls/switcher.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *text(const QString &s, double scale, const QColor &colour)
{
    auto *label = new QLabel(s);
    label->setFont(Theme::font(scale));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    label->setWordWrap(true);
    return label;
}

} // namespace

MotecWarning::MotecWarning(UiState &ui, QWidget *parent) : QWidget(parent), ui_(ui)
{
    setObjectName(QStringLiteral("motecWarning"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(10);

    auto *title = new QHBoxLayout;
    title->setSpacing(12);
    auto *heading = text(QStringLiteral("MoTeC Beta"), 1.5, Theme::kText);
    // text() wraps by default; the two title labels switch that off so that each stays on one line
    // beside the other.
    heading->setWordWrap(false);
    title->addWidget(heading);
    auto *careful = text(QStringLiteral("Please be careful!"), 1.2, Theme::kPrimary);
    careful->setWordWrap(false);
    title->addWidget(careful, 0, Qt::AlignVCenter);
    title->addStretch();
    column->addLayout(title);

    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("warningBox"));
    // The rule names the box by its object name because a style sheet also reaches child widgets;
    // a plain border rule would frame the labels inside it too.
    box->setStyleSheet(QStringLiteral("#warningBox { border: 1px solid %1; border-radius: 10px; }")
                           .arg(Theme::kPrimary.name()));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 8, 12, 8);
    boxColumn->setSpacing(6);
    auto *explain =
        text(QStringLiteral("On this tab you can share your MoTeC-data to the creators of shared "
                            "setups. If you wrongly combine MoTeC-data and setups, the creator is "
                            "unable to improve the setup based on your shared data."),
             1.2, Theme::kText);
    explain->setAlignment(Qt::AlignCenter);
    boxColumn->addWidget(explain);
    auto *ban = text(QStringLiteral("Misusage can get you banned from this platform."), 1.5,
                     Theme::kPrimary);
    ban->setAlignment(Qt::AlignCenter);
    boxColumn->addWidget(ban);
    column->addWidget(box);
    // The stretch takes up the spare height, which keeps the tiles at the lower edge.
    column->addStretch();

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(0);
    agree_ = new Switcher({.text = QStringLiteral("I understand & will use this with caution"),
                           .selected = false,
                           .onTap = [this] { agree(); },
                           .color = Theme::kPrimary});
    leave_ = new Switcher({.text = QStringLiteral("Leave this tab"),
                           .selected = false,
                           .onTap = [this] { leave(); },
                           .color = Theme::kGreen});
    for (auto *tile : {agree_, leave_}) {
        tile->setFixedHeight(56);
        // With the width hint ignored and equal stretch factors, both tiles get the same width
        // although their texts differ much in length.
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);
}

void MotecWarning::agree()
{
    // The consent is handed to the settings before the page is replaced, so it does not depend on
    // this widget outliving the change, and it is stored even when no navigator is found.
    ui_.settings().updateSetting(QStringLiteral("motec_terms_agreed"), 1);
    if (auto *nav = Navigator::of(this))
        nav->replace(QStringLiteral("/motec"));
}

void MotecWarning::leave()
{
    if (auto *nav = Navigator::of(this))
        nav->replace(QStringLiteral("/mysetups"));
}
