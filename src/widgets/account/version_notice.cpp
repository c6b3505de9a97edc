/*
 * Runs the version check as a coroutine and picks the notice to show from two results, whether
 * this version is usable and until when.
 */
#include "version_notice.h"

#include "logic/access_handler.h"
#include "version_notice_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/ui_state.h"

namespace VersionNotice {

QCoro::Task<void> check(UiState &ui, QPointer<QWidget> page)
{
    // `ui` is held by reference across the wait, so it must outlive the check.
    QPointer<AccessHandler> access(&ui.access());
    if (access->versionNoticeDismissed())
        co_return;
    const bool usable = co_await access->getVersionInfo();
    // The page may have closed meanwhile, or a notice of another check was dismissed.
    if (!page || !access || access->versionNoticeDismissed())
        co_return;
    Navigator *nav = Navigator::of(page);
    if (!nav)
        co_return;
    // Unusable gives the outdated notice even without a date; usable without a date shows nothing.
    const auto until = access->usableUntil();
    if (!usable)
        VersionNoticeDialog::showOutdated(ui, *nav, until);
    else if (until)
        VersionNoticeDialog::showUpdateAvailable(ui, *nav, *until);
}

} // namespace VersionNotice
