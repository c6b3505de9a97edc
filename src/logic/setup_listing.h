// What the examine page lists of a setup file: the groups of "basicSetup" in the file's
// order, then those of "advancedSetup", each group's values as "{name} : {value}" with the
// value in its plain text form, its numbers rounded to a few decimals (the whole value kept
// beside it). A file that holds neither part, is no JSON object at all,
// is too big or nested too deeply, lists nothing and says why in one sentence; a part that is
// missing or not a group of groups gets a note in its place.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SetupListing {
public:
    enum class Kind {
        Section, // "Basic setup", "Advanced setup"
        Group,   // a group's name
        Line,    // "{name} : {value}"
        Note,    // why a part or a group shows no values
    };
    struct Entry {
        Kind kind;
        QString text;
        // The line with its value's every digit, where `text` rounds it; empty otherwise.
        QString whole = {};
        bool operator==(const Entry &) const = default;
    };

    static SetupListing read(const QString &content);

    const QList<Entry> &entries() const { return entries_; }
    // Set when nothing of the file can be listed: why, in a sentence a person reads.
    const QString &problem() const { return problem_; }
    // The texts of the entries of one kind, in order.
    QStringList texts(Kind kind) const;

    // Contents longer than this (in UTF-8) are not read: no setup file the game writes comes
    // near it, and the scan passes over files larger than it.
    static constexpr qsizetype kMaxContentBytes = 1024 * 1024;
    // A line longer than this is cut and ends with "…".
    static constexpr qsizetype kMaxLineLength = 20000;
    // After this many entries the rest is summed up in a note.
    static constexpr qsizetype kMaxEntries = 5000;

private:
    void add(Kind kind, QString text, QString whole = {});

    QList<Entry> entries_;
    QString problem_;
    qsizetype skipped_ = 0;
};
