// A MoTeC file name as the folder watch lists it. Reading the name, its date and its age
// text never crashes, and the age text is never empty.
#include "domain/motec_log.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto log = Motec_log::fromPath(QStringLiteral("/motec/") + name);
    const QDateTime now(QDate(2026, 12, 15), QTime(12, 0));
    if (log->getHumanName(now).isEmpty())
        std::abort();
    (void)log->getDT();
    (void)log->getHumanTrack();
    (void)log->getHumanCar();
    return 0;
}
