// A small, strict reader of Valve's key-value text format ("VDF"), as Steam writes its
// libraryfolders.vdf:
//
//   "libraryfolders"
//   {
//       "0" { "path" "/home/deck/.local/share/Steam" ... }
//       "1" { "path" "/run/media/mmcblk0p1" ... }
//   }
//
// Only quoted keys and values, braces, white space and "//" comments are taken; anything
// else (a stray character, an unknown escape, an unbalanced brace, nesting or a text past
// the limits below, bytes that are not UTF-8) makes the whole text malformed.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct VdfEntry {
    QString key;
    QString value;                  // for a key with a text
    std::vector<VdfEntry> children; // for a key with a block
    bool isBlock = false;

    // The first child whose key matches `name` (case-insensitive, as Steam reads them).
    const VdfEntry *child(const QString &name) const;
};

namespace Vdf {

inline constexpr qsizetype kMaxBytes = 1024 * 1024;
inline constexpr qsizetype kMaxTextBytes = 4096;
inline constexpr int kMaxDepth = 16;
inline constexpr int kMaxEntries = 10000;

// The one top-level entry of `text`, or nothing when the text is malformed.
std::optional<VdfEntry> parse(QByteArrayView text);

// The library folders that a libraryfolders.vdf names, in its order: "N" { "path" "..." }
// and the older "N" "...". Only absolute paths without "." or ".." steps are taken; a
// malformed text names none.
QStringList libraryPaths(QByteArrayView text);

} // namespace Vdf
