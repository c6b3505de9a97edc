#include "list_changes.h"

#include "json_error.h"
#include "json_reader.h"
#include "json_value.h"

#include <QHash>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// The list parsed, with its elements' spans; nothing when it is not one JSON list.
struct ParsedList {
    JsonArray values;
    QList<ListChanges::Span> spans;
};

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
    JsonValue value;
    try {
        value = JsonReader::parseUtf8(json);
    } catch (const JsonError &e) {
        return fail(e.message());
    }
    if (!value.isArray() || value.toArray().size() != spans->size())
        return fail(QStringLiteral("is not a JSON list"));
    return ParsedList{value.toArray(), std::move(*spans)};
}

// The name of a kept object: its "username" and "id" texts.
using Name = std::pair<QString, QString>;

std::optional<Name> nameOf(const JsonValue &element)
{
    if (!element.isObject())
        return std::nullopt;
    const JsonObject object = element.toObject();
    const JsonValue username = object.value(QStringLiteral("username"));
    const JsonValue id = object.value(QStringLiteral("id"));
    if (!username.isString() || !id.isString())
        return std::nullopt;
    return Name{username.toString(), id.toString()};
}

} // namespace

std::optional<QList<ListChanges::Span>> ListChanges::elementsOf(const QByteArray &json)
{
    const char *data = json.constData();
    const qsizetype size = json.size();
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
    if (i < size && data[i] == ']') {
        ++i;
        skipBlanks();
        return i == size ? std::optional(spans) : std::nullopt;
    }
    while (true) {
        skipBlanks();
        const qsizetype begin = i;
        int depth = 0;
        // One element: up to the comma or bracket that ends it at the list's own level.
        while (i < size) {
            const char c = data[i];
            if (c == '"') {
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
        if (end == begin)
            return std::nullopt;
        spans.append({begin, end - begin});
        if (data[i] == ',') {
            ++i;
            continue;
        }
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
    byName.reserve(keptList->values.size());
    for (qsizetype i = 0; i < keptList->values.size(); ++i) {
        if (const auto name = nameOf(keptList->values[i])) {
            const auto found = byName.constFind(*name);
            byName.insert(*name, found == byName.constEnd() ? i : -1);
        }
    }

    QByteArray rebuilt;
    rebuilt.reserve(kept.size() + changes.size());
    rebuilt.append('[');
    for (qsizetype i = 0; i < changeList->values.size(); ++i) {
        if (i > 0)
            rebuilt.append(',');
        const JsonValue &element = changeList->values[i];
        const auto [begin, length] = changeList->spans[i];
        if (element.isObject()) {
            rebuilt.append(changes.constData() + begin, length);
            continue;
        }
        const JsonArray name = element.isArray() ? element.toArray() : JsonArray();
        if (name.size() != 2 || !name[0].isString() || !name[1].isString())
            return fail(QStringLiteral("the changes hold an element that is neither an object "
                                       "nor a name"));
        const qsizetype at =
            byName.value(Name{name[0].toString(), name[1].toString()}, qsizetype(-2));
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
