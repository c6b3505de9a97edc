// The header at the start of a MoTeC .ld file: little-endian, its texts zero-padded. Only
// the header is read, never the channel data behind it.
//
//   offset  length  field
//   0x000   4       marker, always 0x40
//   0x008   4       where the channel metadata starts
//   0x00C   4       where the channel data starts
//   0x024   4       where the event block starts
//   0x05E   16      date "dd/mm/yyyy"
//   0x07E   16      time "hh:mm:ss" or "hh:mm"
//   0x09E   64      driver
//   0x0CE   64      vehicle
//   0x15E   64      venue
//   0x6E2   64      vehicle, where the first vehicle field is empty
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>

struct LdHeader {
    // The bytes that hold every field above.
    static constexpr qsizetype kBytes = 0x6E2 + 64;
    static constexpr quint32 kMarker = 0x40;

    QString driver;
    QString vehicle;
    QString venue;
    QDateTime date; // invalid when the header's date is none

    // Reads the header from the first bytes of a file of `fileSize` bytes. Nothing, and the
    // reason in `problem`, when the bytes are short, the marker is wrong, or a pointer
    // points past the end of the file.
    static std::optional<LdHeader> parse(QByteArrayView bytes, qint64 fileSize, QString *problem);
};
