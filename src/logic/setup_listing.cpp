/*
 * Parses the text of a setup file and flattens it into a list of captions, group names, value
 * lines and notes. Checks run from cheap to costly, and the first that fails sets the problem and
 * returns with no entries. Once the root object is known to hold at least one of the two parts,
 * both go through the same section step, and what is wrong inside them becomes a note rather than
 * a problem. Entries pass through add(), which enforces the limit and counts the overflow; the
 * closing note about that count is appended last.
 */
#include "setup_listing.h"

#include "general/json_error.h"
#include "general/json_reader.h"
#include "general/json_value.h"
#include "logic/readable_value.h"
#include "logic/setup_scan.h"
#include <QCoreApplication>

// Keeps the two limits equal, so a file that the scan accepts by its size is not refused here for
// being too big.
static_assert(SetupListing::kMaxContentBytes == SetupScan::kMaxSetupBytes);

namespace {

QString cut(QString text)
{
    // The mark comes on top of the limit: a text of 25000 UTF-16 units becomes 20000 plus the "…",
    // 20001 in all.
    if (text.size() > SetupListing::kMaxLineLength) {
        text.truncate(SetupListing::kMaxLineLength);
        text += QChar(0x2026);
    }
    return text;
}

} // namespace

SetupListing SetupListing::read(const QString &content)
{
    SetupListing listing;
    // Tested before parsing, since blank text is not JSON either and would otherwise get the less
    // helpful message for that.
    if (content.trimmed().isEmpty()) {
        listing.problem_ = QCoreApplication::translate(
            "SetupListing", "This setup is empty: there are no values to show.");
        return listing;
    }
    // The limit counts UTF-8 bytes, not the units of the QString: 600000 times "é" is 1200000
    // bytes and so over the limit of 1048576.
    QByteArray utf8 = content.toUtf8();
    if (utf8.size() > kMaxContentBytes) {
        listing.problem_ = QCoreApplication::translate(
                               "SetupListing", "This setup is too big to show: it is larger than "
                                               "the %1 MB a setup file can be.")
                               .arg(kMaxContentBytes / (1024 * 1024));
        return listing;
    }
    JsonValue document;
    try {
        document = JsonReader::parseUtf8(std::move(utf8));
    } catch (const JsonError &e) {
        switch (e.cause()) {
        case JsonError::Cause::TooDeep:
            listing.problem_ = QCoreApplication::translate(
                                   "SetupListing", "This setup is nested too deeply to show: its "
                                                   "values go more than %1 levels deep.")
                                   .arg(JsonReader::kMaxDepth);
            break;
        case JsonError::Cause::TooLarge:
            listing.problem_ =
                QCoreApplication::translate("SetupListing", "This setup is too big to show.");
            break;
        case JsonError::Cause::NotJson:
            listing.problem_ = QCoreApplication::translate(
                "SetupListing", "This file is not a setup: its content is not "
                                "JSON, so there are no values to show.");
            break;
        }
        return listing;
    }
    if (!document.isObject()) {
        listing.problem_ = QCoreApplication::translate(
            "SetupListing", "This file is not a setup: its content is not a JSON "
                            "object, so there are no values to show.");
        return listing;
    }
    const JsonObject root = document.toObject();
    const JsonValue basic = root.value(QStringLiteral("basicSetup"));
    const JsonValue advanced = root.value(QStringLiteral("advancedSetup"));
    // One usable part is enough to go on; the section step below puts a note in place of the
    // other.
    if (!basic.isObject() && !advanced.isObject()) {
        listing.problem_ = QCoreApplication::translate(
            "SetupListing", "This file holds no setup values: it has no "
                            "\"basicSetup\" and no \"advancedSetup\" groups.");
        return listing;
    }

    // Adds the caption first, so that a missing or malformed part still shows its heading with the
    // reason below it. The key is looked up in `root` again to tell a part that is absent from one
    // that is there with the wrong type.
    const auto section = [&](const QString &caption, const QString &key, const JsonValue &part) {
        listing.add(Kind::Section, caption);
        if (!root.contains(key)) {
            listing.add(
                Kind::Note,
                QCoreApplication::translate("SetupListing", "This file has no \"%1\".").arg(key));
            return;
        }
        if (!part.isObject()) {
            listing.add(Kind::Note, cut(QCoreApplication::translate(
                                            "SetupListing", "\"%1\" holds no groups of values: %2")
                                            .arg(key, part.plainText())));
            return;
        }
        const JsonObject groups = part.toObject();
        if (groups.isEmpty())
            listing.add(Kind::Note, QCoreApplication::translate("SetupListing", "No groups."));
        for (const auto &[name, group] : groups) {
            listing.add(Kind::Group, name);
            if (!group.isObject()) {
                // Not a group of named values: its value as it is.
                listing.add(Kind::Line, cut(group.plainText()));
                continue;
            }
            const JsonObject values = group.toObject();
            if (values.isEmpty())
                listing.add(Kind::Note, QCoreApplication::translate("SetupListing", "No values."));
            for (const auto &[valueName, value] : values) {
                const QString label = valueName + QStringLiteral(" : ");
                const QString shown = ReadableValue::text(value);
                const QString whole = value.plainText();
                // The two forms are compared before cutting, so a difference beyond the cut still
                // counts. The whole line is stored only when rounding changed something, which
                // leaves `whole` empty for plain texts.
                listing.add(Kind::Line, cut(label + shown),
                            shown == whole ? QString() : cut(label + whole));
            }
        }
    };
    section(QCoreApplication::translate("SetupListing", "Basic setup"),
            QStringLiteral("basicSetup"), basic);
    section(QCoreApplication::translate("SetupListing", "Advanced setup"),
            QStringLiteral("advancedSetup"), advanced);
    // Appended directly, because add() would refuse this note too and merely count it. With 5003
    // entries, 5000 are kept and the note says 3, so the list can be one longer than kMaxEntries.
    if (listing.skipped_ > 0) {
        listing.entries_.append({Kind::Note, QCoreApplication::translate(
                                                 "SetupListing", "%1 more entries are not shown.")
                                                 .arg(listing.skipped_)});
    }
    return listing;
}

// Section captions, group names and notes count toward the limit just as value lines do. Past it
// the walk goes on without storing, so that the closing note can give the exact number.
void SetupListing::add(Kind kind, QString text, QString whole)
{
    if (entries_.size() >= kMaxEntries) {
        ++skipped_;
        return;
    }
    entries_.append({kind, std::move(text), std::move(whole)});
}

QStringList SetupListing::texts(Kind kind) const
{
    QStringList out;
    for (const Entry &e : entries_)
        if (e.kind == kind)
            out << e.text;
    return out;
}
