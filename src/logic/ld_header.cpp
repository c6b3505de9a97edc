/*
 * Decodes the fixed-offset header of an .ld file into texts and a date. The length is checked
 * first, then the marker and the pointers, and only then are the fields read; the helpers test no
 * offsets themselves and rely on that order. An empty text or an unreadable date does not refuse
 * the header.
 */
#include "ld_header.h"

#include <QtEndian>
#include <array>

namespace {

constexpr qsizetype kDateAt = 0x05E;
constexpr qsizetype kTimeAt = 0x07E;
constexpr qsizetype kShortText = 16;
constexpr qsizetype kDriverAt = 0x09E;
constexpr qsizetype kVehicleAt = 0x0CE;
constexpr qsizetype kVenueAt = 0x15E;
// This field ends last, at 0x6E2 + 64 = 1826, which is LdHeader::kBytes. A field placed behind it
// would need a larger kBytes.
constexpr qsizetype kSecondVehicleAt = 0x6E2;
constexpr qsizetype kLongText = 64;

struct Pointer {
    qsizetype at;
    const char *what;
};
constexpr std::array<Pointer, 3> kPointers = {
    {{0x008, "channel metadata"}, {0x00C, "channel data"}, {0x024, "event block"}}};

quint32 word(QByteArrayView bytes, qsizetype at)
{
    // The four bytes need no alignment; 40 00 00 00 gives 0x40 on any machine.
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

// A zero-padded text field: its bytes up to the first zero, without control characters
// and the blanks around it.
QString text(QByteArrayView bytes, qsizetype at, qsizetype length)
{
    QByteArrayView field = bytes.sliced(at, length);
    // A field filled to its end has no zero and is taken whole.
    const qsizetype end = field.indexOf('\0');
    if (end >= 0)
        field = field.first(end);
    QString out = QString::fromUtf8(field);
    out.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return out.trimmed();
}

QDateTime dateOf(const QString &date, const QString &time)
{
    // Without a valid day there is no date at all, while an unreadable time only falls back to
    // midnight. "14:05" fails the first time format and is read by the second.
    const QDate day = QDate::fromString(date, QStringLiteral("dd/MM/yyyy"));
    if (!day.isValid())
        return {};
    QTime at = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    if (!at.isValid())
        at = QTime::fromString(time, QStringLiteral("HH:mm"));
    return QDateTime(day, at.isValid() ? at : QTime(0, 0));
}

} // namespace

std::optional<LdHeader> LdHeader::parse(QByteArrayView bytes, qint64 fileSize, QString *problem)
{
    const auto fail = [problem](const QString &why) -> std::optional<LdHeader> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (bytes.size() < kBytes || fileSize < kBytes)
        return fail(QStringLiteral("the .ld header is short"));
    if (word(bytes, 0) != kMarker)
        return fail(QStringLiteral("the .ld file does not start with the header's marker"));
    for (const Pointer &pointer : kPointers) {
        // In a file of 5000 bytes a pointer of 5000 passes and 5001 is refused.
        if (qint64(word(bytes, pointer.at)) > fileSize)
            return fail(QStringLiteral("the .ld header's %1 pointer points past the end")
                            .arg(QLatin1String(pointer.what)));
    }
    LdHeader header;
    header.driver = text(bytes, kDriverAt, kLongText);
    header.vehicle = text(bytes, kVehicleAt, kLongText);
    // The text is already trimmed, so a first field of blanks alone also leads to the second one.
    if (header.vehicle.isEmpty())
        header.vehicle = text(bytes, kSecondVehicleAt, kLongText);
    header.venue = text(bytes, kVenueAt, kLongText);
    header.date = dateOf(text(bytes, kDateAt, kShortText), text(bytes, kTimeAt, kShortText));
    return header;
}
