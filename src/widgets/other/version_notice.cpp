/*
 * Runs to its end at once and leaves `page` untouched.
 */
#include "version_notice.h"

namespace VersionNotice {

QCoro::Task<void> check(QPointer<QWidget> page)
{
    Q_UNUSED(page);
    co_return;
}

} // namespace VersionNotice
