// The first bytes of a MoTeC .ld file. Reading the header never crashes, never reads past
// the bytes it is given, and refuses a header whose pointers point past the file's end.
#include "logic/ld_header.h"

#include <QtEndian>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The bytes as the whole file, and as the start of a file too large for any pointer.
    for (const qint64 fileSize : {qint64(size), qint64(1) << 33}) {
        const auto header = LdHeader::parse(bytes, fileSize, nullptr);
        if (!header)
            continue;
        if (bytes.size() < LdHeader::kBytes)
            std::abort();
        for (const qsizetype at : {0x008, 0x00C, 0x024}) {
            if (qint64(qFromLittleEndian<quint32>(bytes.data() + at)) > fileSize)
                std::abort();
        }
    }
    return 0;
}
