/*
 * Turns the result of an install or uninstall into one snack bar and, where it offers "Undo", runs
 * the undo on a tap. The tap may come long after the call returned, so its callback owns copies of
 * the data and holds guarded pointers to the navigator and the manager. Undoing an uninstall is a
 * coroutine here; undoing an install is left to the caller's function.
 */
#include "undo_snack_bar.h"

#include "general/start_chain.h"
#include "widgets/controls/short_message.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace UndoSnackBar {

namespace {

// Takes everything by value: the coroutine's frame then owns it across the co_await, where
// references to the caller's objects could dangle.
QCoro::Task<void> undo(QPointer<LocalManager> local, QPointer<Navigator> navigator, KeptSetup kept,
                       QString name, std::function<void()> reload)
{
    if (!local)
        co_return;
    const bool back = co_await local->undoUninstall(kept);
    // Checked after the wait, since the navigator may have been destroyed meanwhile.
    if (!back && navigator)
        ShortMessage::show(navigator, QStringLiteral("Could not put %1 back").arg(name));
    // Runs whether or not the file came back; only a missing manager ends the undo before it.
    if (reload)
        reload();
}

// A bar with `text` and "Undo" at its right end; "Undo" closes the bar and runs `onUndo`.
void showWithUndo(Navigator *navigator, const QString &objectName, const QString &text,
                  std::function<void()> onUndo)
{
    // `navigator` must not be null from here on; both callers return early if it is.
    auto *row = new QWidget;
    row->setObjectName(objectName);
    // The whole width of the bar, so that "Undo" sits at its right end.
    QSizePolicy wide(QSizePolicy::Expanding, QSizePolicy::Preferred);
    wide.setHorizontalStretch(1);
    row->setSizePolicy(wide);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ShortMessage::label(text));
    layout->addStretch();
    auto *button = new QPushButton(QStringLiteral("Undo"));
    button->setObjectName(QStringLiteral("undo"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; border: "
                                         "none; padding: 6px 12px; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(Theme::kGreen.name(), Theme::kGrey800.name()));
    layout->addWidget(button);

    const auto close = navigator->showSnackBar(row, Theme::kCard, kDuration);
    // `row` is the context, so the connection ends with the bar's content. The bar is closed
    // first, as `onUndo` may show a message of its own.
    QObject::connect(button, &QPushButton::clicked, row, [close, onUndo = std::move(onUndo)] {
        close();
        onUndo();
    });
}

} // namespace

void showUninstalled(Navigator *navigator, LocalManager &local, const Setup &setup,
                     const UninstallResult &result, std::function<void()> reload)
{
    if (!navigator)
        return;
    const QString name = setup.getHumanName();
    // Both parts are needed: `kept` is dereferenced below for the undo, so a result without it is
    // reported as a failure.
    if (!result.ok || !result.kept) {
        ShortMessage::show(navigator, QStringLiteral("Could not uninstall %1").arg(name));
        return;
    }
    // `setup`, `local` and `result` are references that may not outlive this call, so the callback
    // gets the name, a guarded pointer and a copy of the kept file.
    const QPointer<Navigator> guard(navigator);
    const QPointer<LocalManager> manager(&local);
    showWithUndo(
        navigator, QStringLiteral("uninstalled"), QStringLiteral("%1 uninstalled").arg(name),
        [guard, manager, kept = *result.kept, name, reload = std::move(reload)] {
            startChain(undo(manager, guard, kept, name, reload), "the Undo of an uninstall");
        });
}

void showInstalled(Navigator *navigator, const Setup &setup, const InstallResult &result,
                   std::function<void()> undo)
{
    if (!navigator)
        return;
    const QString name = setup.getHumanName();
    if (!result.ok) {
        ShortMessage::show(navigator, QStringLiteral("Could not install %1").arg(name));
        return;
    }
    // Nothing was replaced. Without an `undo` the install then passes silently.
    if (!result.earlier) {
        if (undo)
            showWithUndo(navigator, QStringLiteral("installed"),
                         QStringLiteral("%1 installed").arg(name), std::move(undo));
        return;
    }
    const QString where = result.earlier->inTrash
                              ? QStringLiteral("in the trash")
                              : QStringLiteral("in the folder \"Uninstalled setups\"");
    // Both values go into one arg() call, which fills the places in a single pass: a name that
    // itself contains "%2" is left as it is. The name appears twice because the text has %1 twice.
    auto *label =
        ShortMessage::label(QStringLiteral("%1 installed, your earlier %1 is %2").arg(name, where));
    label->setObjectName(QStringLiteral("earlierKept"));
    navigator->showSnackBar(label, Theme::kCard, kDuration);
}

} // namespace UndoSnackBar
