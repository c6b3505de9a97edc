// A libraryfolders.vdf as Steam (or anyone) may leave it. Reading it never crashes or runs
// long, and every library it yields is an absolute path that climbs nowhere.
#include "logic/vdf_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)Vdf::parse(text);
    for (const QString &path : Vdf::libraryPaths(text)) {
        if (!path.startsWith(QLatin1Char('/')) ||
            path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            std::abort();
    }
    return 0;
}
