// A JSON list rebuilt from the copy the program keeps and the changes the service sent since
// that copy ("226 IM Used" with "IM: tuneshelf-keys"). The changes are a JSON list in the
// new list's order: the whole object of each element that changed, and for every other
// one a list [username, id] that names the kept object whose "username" and "id" are
// those texts. The result is the new list's bytes: each element exactly as it was sent,
// the kept ones exactly as they were kept, joined as the service joins a whole list.
//
// Anything that does not add up (a name not in the kept copy or named by two of its
// objects, an element of another kind, a text that is not a JSON list) gives nothing, and
// the caller asks for the whole list.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

class ListChanges {
public:
    // The instance manipulation asked for (A-IM) and answered (IM).
    static constexpr char kManipulation[] = "tuneshelf-keys";

    // The new list from the kept list and the changes, both UTF-8 JSON; or nothing, with
    // why in `why`.
    static std::optional<QByteArray> apply(const QByteArray &kept, const QByteArray &changes,
                                           QString *why = nullptr);

    // Where each element of a JSON list's text begins and how long it is (blanks around it
    // left out); nothing when the text is not one list. Checks the nesting and the strings,
    // not the values inside: the text is parsed as JSON as well.
    using Span = std::pair<qsizetype, qsizetype>;
    static std::optional<QList<Span>> elementsOf(const QByteArray &json);
};
