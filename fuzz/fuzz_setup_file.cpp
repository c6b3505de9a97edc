// A setup file's bytes as the scan reads them. Reading never crashes, the record always
// matches its own content (its id is the local identifier of what it holds), and reading
// the same bytes again gives an equal record.
#include "domain/setup.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = QStringLiteral("Race (1).json");
    const QString track = QStringLiteral("monza");
    const auto setup = Setup::fromFile(name, bytes, track, QStringLiteral("/setups/x.json"));
    if (setup->id != Setup::localId(name, setup->content, track))
        std::abort();
    (void)setup->getHumanCar();
    if (!setup->equals(*Setup::fromFile(name, bytes, track, {})))
        std::abort();
    return 0;
}
