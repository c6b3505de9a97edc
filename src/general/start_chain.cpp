/*
 * Logs an escaped exception as one line naming where its chain started.
 */
#include "start_chain.h"

#include "general/debug_log.h"

#include <stdexcept>

namespace StartChain {

void logEscaped(const char *origin, const std::exception_ptr &error)
{
    QString what = QStringLiteral("an unknown error");
    try {
        // An exception_ptr gives no access to its exception; rethrowing lets the handlers sort it
        // by type.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    dlog(QStringLiteral("%1 stopped with an error: %2").arg(QString::fromUtf8(origin), what));
}

} // namespace StartChain
