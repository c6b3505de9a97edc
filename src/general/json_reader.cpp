#include "json_reader.h"

#include "json_error.h"
#include "json_value.h"

#include <limits>
#include <simdjson.h>

namespace {

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

JsonValue convert(simdjson::dom::element element)
{
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::NULL_VALUE:
        return {};
    case element_type::BOOL:
        return bool(element.get_bool().value_unsafe());
    case element_type::INT64:
        return qint64(element.get_int64().value_unsafe());
    case element_type::UINT64: {
        const uint64_t u = element.get_uint64().value_unsafe();
        return u <= uint64_t(std::numeric_limits<qint64>::max()) ? JsonValue(qint64(u))
                                                                 : JsonValue(double(u));
    }
    case element_type::DOUBLE:
        return element.get_double().value_unsafe();
    case element_type::STRING:
        return text(element.get_string().value_unsafe());
    case element_type::ARRAY: {
        simdjson::dom::array source;
        if (element.get_array().get(source) != simdjson::SUCCESS)
            return {};
        JsonArray array;
        array.reserve(qsizetype(source.size()));
        for (simdjson::dom::element child : source)
            array.append(convert(child));
        return array;
    }
    case element_type::OBJECT: {
        // A repeated key keeps its first place and takes the last value, as JSON maps do.
        simdjson::dom::object source;
        if (element.get_object().get(source) != simdjson::SUCCESS)
            return {};
        JsonObject object;
        for (simdjson::dom::key_value_pair field : source)
            object.insert(text(field.key), convert(field.value));
        return object;
    }
    }
    return {};
}

static_assert(JsonReader::kMaxDepth == simdjson::DEFAULT_MAX_DEPTH);

} // namespace

JsonValue JsonReader::parse(const QString &text)
{
    return parseUtf8(text.toUtf8());
}

JsonValue JsonReader::parseUtf8(QByteArray utf8)
{
    // The parser reads up to SIMDJSON_PADDING bytes past the end. When `utf8` is the only
    // reference to its bytes, appending grows the block where it lies instead of copying the
    // whole text into a padded buffer of the parser's own.
    const auto length = size_t(utf8.size());
    utf8.append(qsizetype(simdjson::SIMDJSON_PADDING), ' ');
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    const auto error = parser.parse(utf8.constData(), length, false).get(root);
    if (error != simdjson::SUCCESS) {
        const auto cause = error == simdjson::DEPTH_ERROR ? JsonError::Cause::TooDeep
                           : error == simdjson::CAPACITY  ? JsonError::Cause::TooLarge
                                                          : JsonError::Cause::NotJson;
        throw JsonError(QStringLiteral("not valid JSON: %1")
                            .arg(QString::fromUtf8(simdjson::error_message(error))),
                        cause);
    }
    return convert(root);
}
