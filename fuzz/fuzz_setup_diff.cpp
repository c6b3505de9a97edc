// Two setup files compared, as the examine page lists the first: the input up to its first
// NUL byte is the first file, the rest the second (without a NUL, both halves). Nothing
// crashes; a comparison gives rows or names its problem; the count of differing values is
// the count of differing rows; a file compared with itself differs nowhere.
#include "logic/setup_diff.h"
#include "logic/setup_listing.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype cut = bytes.indexOf('\0');
    const qsizetype skip = cut >= 0 ? 1 : 0;
    if (cut < 0)
        cut = bytes.size() / 2;
    const QString first = QString::fromUtf8(bytes.left(cut));
    const QString second = QString::fromUtf8(bytes.mid(cut + skip));

    const SetupDiff diff = SetupDiff::compare(first, second);
    if (diff.comparable() != diff.problemText(QStringLiteral("a"), QStringLiteral("b")).isEmpty())
        std::abort();
    int differing = 0;
    for (const auto &row : diff.rows()) {
        differing += row.differs() ? 1 : 0;
        if (diff.path(row).isEmpty())
            std::abort();
    }
    if (differing != diff.differing() || (!diff.comparable() && !diff.rows().isEmpty()))
        std::abort();

    const SetupDiff self = SetupDiff::compare(first, first);
    if (self.comparable() && self.differing() != 0)
        std::abort();

    const SetupListing listing = SetupListing::read(first);
    if (!listing.problem().isEmpty() && !listing.entries().isEmpty())
        std::abort();
    return 0;
}
