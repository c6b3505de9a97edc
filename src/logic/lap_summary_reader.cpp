/*
 * Puts one log's figures together from its two files: the laps from the .ldx first, then venue,
 * vehicle, driver and date from the .ld header. The first step that fails ends the read with its
 * reason, so a summary exists only when both files could be used.
 */
#include "lap_summary_reader.h"

#include "logic/ld_header.h"
#include "logic/ldx_reader.h"

#include <QFile>
#include <QFileInfo>

QString LapSummaryReader::ldxPathOf(const QString &ldPath)
{
    return ldPath + QLatin1Char('x');
}

LapRead LapSummaryReader::read(const QString &ldPath)
{
    LapRead out;
    QFile ldx(ldxPathOf(ldPath));
    if (!ldx.open(QIODevice::ReadOnly)) {
        out.problem = QStringLiteral("the .ldx cannot be read: %1").arg(ldx.errorString());
        return out;
    }
    // An oversized file is refused by its size, before its bytes are loaded; LdxReader tests the
    // bytes themselves again.
    if (ldx.size() > LdxReader::kMaxBytes) {
        out.problem = QStringLiteral("the .ldx is larger than 1 MiB");
        return out;
    }
    // One byte more than the bound: a file that grew since its size was taken is refused.
    const QByteArray xml = ldx.read(LdxReader::kMaxBytes + 1);
    ldx.close();
    auto summary = LdxReader::read(xml, &out.problem);
    if (!summary)
        return out;

    QFile ld(ldPath);
    if (!ld.open(QIODevice::ReadOnly)) {
        out.problem = QStringLiteral("the .ld cannot be read: %1").arg(ld.errorString());
        return out;
    }
    // The full size goes along with the few bytes read, because the header's pointers are checked
    // against it.
    const qint64 size = ld.size();
    const QByteArray head = ld.read(LdHeader::kBytes);
    const auto header = LdHeader::parse(head, size, &out.problem);
    if (!header)
        return out;
    summary->venue = header->venue;
    summary->vehicle = header->vehicle;
    summary->driver = header->driver;
    summary->date = header->date;
    // Set only here, so every earlier return leaves the summary empty.
    out.summary = std::move(summary);
    return out;
}

QString LapSummaryReader::problemLine(const QString &ldPath, const QString &problem)
{
    return QStringLiteral("no lap data for %1: %2").arg(QFileInfo(ldPath).fileName(), problem);
}
