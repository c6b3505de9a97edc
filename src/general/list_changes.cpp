/*
 * Rebuilds a list by copying byte ranges, so the spelling of numbers, the order of keys and the
 * blanks inside an element survive. Each input is read twice: elementsOf() scans the text for
 * where the elements lie, and simdjson tells what each one is; parsedList() pairs the two by
 * position. apply() then indexes the kept elements by name and walks the changes in order, taking
 * each object from the changes and each reference's bytes from the kept list. The first thing that
 * does not fit ends the work with no result.
 */
#include "list_changes.h"

#include <QHash>
#include <simdjson.h>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// The name of an object ("username" and "id" texts), or the name a list of two texts gives.
using Name = std::pair<QString, QString>;

// What the rebuild reads of one element.
struct Element {
    enum class Kind { Object, Reference, Other };
    Kind kind = Kind::Other;
    // An object without both texts has no name: it can still be copied out of the changes, but no
    // reference can reach it.
    std::optional<Name> name; // an object's name, when it has one; or the name given
};

// The list's elements, with their spans; nothing when it is not one JSON list. Read with
// the parser's own tree: no text is converted but the names.
struct ParsedList {
    QList<Element> elements;
    QList<ListChanges::Span> spans;
};

// Makes a copy, since the view points into memory of the parser, which ends with parsedList()
// while the names live on.
QString textOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

Element elementOf(simdjson::dom::element value)
{
    Element element;
    std::string_view first;
    std::string_view second;
    simdjson::dom::object object;
    simdjson::dom::array array;
    if (value.get_object().get(object) == simdjson::SUCCESS) {
        element.kind = Element::Kind::Object;
        // A missing key or a value that is not a text comes back as an error through the whole
        // chain, so the object just stays without a name.
        if (object["username"].get_string().get(first) == simdjson::SUCCESS &&
            object["id"].get_string().get(second) == simdjson::SUCCESS)
            element.name = Name{textOf(first), textOf(second)};
    } else if (value.get_array().get(array) == simdjson::SUCCESS && array.size() == 2 &&
               array.at(0).get_string().get(first) == simdjson::SUCCESS &&
               array.at(1).get_string().get(second) == simdjson::SUCCESS) {
        // Exactly two texts make a reference: ["ann", "7"] is one, while ["ann", 7] and ["ann"]
        // stay Other.
        element.kind = Element::Kind::Reference;
        element.name = Name{textOf(first), textOf(second)};
    }
    return element;
}

std::optional<ParsedList> parsedList(const QByteArray &json, QString *why, const char *what)
{
    const auto fail = [&](const QString &reason) -> std::optional<ParsedList> {
        if (why)
            *why = QStringLiteral("the %1 %2").arg(QLatin1String(what), reason);
        return std::nullopt;
    };
    auto spans = ListChanges::elementsOf(json);
    if (!spans)
        return fail(QStringLiteral("is not a JSON list"));
    // simdjson reads a little past the end of its input, so it gets a copy with the padding it
    // needs. The spans still count from the start of `json`, not of this copy.
    const simdjson::padded_string padded(json.constData(), size_t(json.size()));
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::dom::array array;
    if (const auto error = parser.parse(padded).get(root); error != simdjson::SUCCESS)
        return fail(QStringLiteral("is not valid JSON: %1")
                        .arg(QString::fromUtf8(simdjson::error_message(error))));
    // apply() uses one index for both elements and spans, so the scan and the parser must agree on
    // the count.
    if (root.get_array().get(array) != simdjson::SUCCESS || array.size() != size_t(spans->size()))
        return fail(QStringLiteral("is not a JSON list"));
    ParsedList list{{}, std::move(*spans)};
    list.elements.reserve(list.spans.size());
    for (simdjson::dom::element value : array)
        list.elements.append(elementOf(value));
    return list;
}

} // namespace

// Scans by bytes, tracking just strings and depth. For [1, {"a":[2,3]} ] the spans are {1, 1} and
// {4, 11}: the comma between 2 and 3 lies at depth 2 and splits nothing, and the blank before the
// last bracket is trimmed.
std::optional<QList<ListChanges::Span>> ListChanges::elementsOf(const QByteArray &json)
{
    const char *data = json.constData();
    const qsizetype size = json.size();
    // sizeof counts the terminating zero too, so 4 - 1 skips the three bytes of the mark.
    qsizetype i = json.startsWith(kUtf8Bom) ? qsizetype(sizeof kUtf8Bom - 1) : 0;
    const auto skipBlanks = [&] {
        while (i < size && isBlank(data[i]))
            ++i;
    };
    skipBlanks();
    if (i >= size || data[i] != '[')
        return std::nullopt;
    ++i;
    QList<Span> spans;
    skipBlanks();
    // The empty list is settled here, because the loop below refuses an element without text.
    if (i < size && data[i] == ']') {
        ++i;
        skipBlanks();
        return i == size ? std::optional(spans) : std::nullopt;
    }
    while (true) {
        skipBlanks();
        const qsizetype begin = i;
        // Brackets and braces share one counter; whether their kinds match is left to the parser
        // in parsedList().
        int depth = 0;
        // One element: up to the comma or bracket that ends it at the list's own level.
        while (i < size) {
            const char c = data[i];
            if (c == '"') {
                // Strings are stepped over whole, so commas and brackets inside them do not count.
                // A backslash takes the next byte with it, so \" does not end the string; `i`
                // stops on the closing quote and the common step below passes it.
                for (++i; i < size && data[i] != '"'; ++i)
                    if (data[i] == '\\')
                        ++i;
                if (i >= size)
                    return std::nullopt;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
            ++i;
        }
        if (i >= size || depth != 0)
            return std::nullopt;
        qsizetype end = i;
        while (end > begin && isBlank(data[end - 1]))
            --end;
        // Refuses a stray comma, as in [1,] or [,1].
        if (end == begin)
            return std::nullopt;
        spans.append({begin, end - begin});
        if (data[i] == ',') {
            ++i;
            continue;
        }
        // A closing brace at depth 0 also ends the element loop, and is refused here.
        if (data[i] != ']')
            return std::nullopt;
        ++i;
        skipBlanks();
        return i == size ? std::optional(spans) : std::nullopt;
    }
}

std::optional<QByteArray> ListChanges::apply(const QByteArray &kept, const QByteArray &changes,
                                             QString *why)
{
    const auto keptList = parsedList(kept, why, "kept list");
    if (!keptList)
        return std::nullopt;
    const auto changeList = parsedList(changes, why, "changes");
    if (!changeList)
        return std::nullopt;
    const auto fail = [&](const QString &reason) -> std::optional<QByteArray> {
        if (why)
            *why = reason;
        return std::nullopt;
    };

    // Each kept object by its name; -1 for a name that two objects carry.
    QHash<Name, qsizetype> byName;
    byName.reserve(keptList->elements.size());
    for (qsizetype i = 0; i < keptList->elements.size(); ++i) {
        if (const auto &name = keptList->elements[i].name) {
            const auto found = byName.constFind(*name);
            // The first element with a name stores its position; a second one turns it into -1,
            // and a third finds that entry and leaves it at -1.
            byName.insert(*name, found == byName.constEnd() ? i : -1);
        }
    }

    QByteArray rebuilt;
    rebuilt.reserve(kept.size() + changes.size());
    rebuilt.append('[');
    // The changes alone decide order and membership: a kept object that no reference names is left
    // out of the new list, which is how a removal arrives.
    for (qsizetype i = 0; i < changeList->elements.size(); ++i) {
        if (i > 0)
            rebuilt.append(',');
        const Element &element = changeList->elements[i];
        const auto [begin, length] = changeList->spans[i];
        if (element.kind == Element::Kind::Object) {
            rebuilt.append(changes.constData() + begin, length);
            continue;
        }
        if (element.kind != Element::Kind::Reference)
            return fail(QStringLiteral("the changes hold an element that is neither an object "
                                       "nor a name"));
        // elementOf() gives each reference a name, so there is one to look up. The default of -2
        // keeps an unknown name apart from the -1 of a shared one.
        const qsizetype at = byName.value(*element.name, qsizetype(-2));
        if (at == -2)
            return fail(QStringLiteral("the changes name an object that is not kept"));
        if (at == -1)
            return fail(QStringLiteral("the changes name an object that two kept ones share"));
        const auto [keptBegin, keptLength] = keptList->spans[at];
        rebuilt.append(kept.constData() + keptBegin, keptLength);
    }
    rebuilt.append(']');
    return rebuilt;
}
