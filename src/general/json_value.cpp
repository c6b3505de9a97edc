/*
 * Reads, prints and compares JSON values held in the variant v_, and implements the ordered object
 * built on them. The typed readers give a default for a value of another type instead of throwing.
 * plainText(), toJson() and the comparison walk nested arrays and objects by recursion, so their
 * stack use grows with the depth of nesting.
 */
#include "json_value.h"

#include <QLocale>

namespace {

// The 'f' format never uses an exponent: 1e21 gives "1000000000000000000000", and 2.0 gives "2"
// without a decimal point.
QString number(double d)
{
    // Decimal notation with the fewest digits that read back as the same number.
    QString text = QString::number(d, 'f', QLocale::FloatingPointShortest);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// Writes a JSON string literal. Only the quote, the backslash and control characters are escaped;
// other characters, non-ASCII ones too, go out as they are.
QString quoted(const QString &s)
{
    QString out;
    // Room for the text and its two quotes; each escape makes the result longer than that.
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace

// The array is moved into shared storage, so copying the value copies a pointer and not the
// elements. The const keeps holders of the same array from changing it under each other.
JsonValue::JsonValue(JsonArray a) : v_(std::make_shared<const JsonArray>(std::move(a))) {}

JsonValue::JsonValue(JsonObject o) : v_(std::make_shared<const JsonObject>(std::move(o))) {}

bool JsonValue::toBool() const
{
    return isBool() && std::get<bool>(v_);
}

// Takes both number types. An integer beyond 2^53 may be rounded: 9007199254740993 becomes
// 9007199254740992.
double JsonValue::toDouble() const
{
    if (isInteger())
        return double(std::get<qint64>(v_));
    if (type() == Type::Double)
        return std::get<double>(v_);
    return 0;
}

// A double is not converted, not even a whole one: 3.0 gives 0, as a text or null does.
qint64 JsonValue::toInteger() const
{
    return isInteger() ? std::get<qint64>(v_) : 0;
}

QString JsonValue::toString() const
{
    return isString() ? std::get<QString>(v_) : QString();
}

JsonArray JsonValue::toArray() const
{
    return isArray() ? *std::get<std::shared_ptr<const JsonArray>>(v_) : JsonArray();
}

JsonObject JsonValue::toObject() const
{
    return isObject() ? *std::get<std::shared_ptr<const JsonObject>>(v_) : JsonObject();
}

// Text for people, not for parsing back: nested strings get no quotes, so an array of "a, b" and
// an array of "a" and "b" both give [a, b].
QString JsonValue::plainText() const
{
    switch (type()) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Bool:
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Integer:
        return QString::number(std::get<qint64>(v_));
    case Type::Double:
        return number(std::get<double>(v_));
    case Type::String:
        return std::get<QString>(v_);
    case Type::Array: {
        QStringList parts;
        for (const auto &element : *std::get<std::shared_ptr<const JsonArray>>(v_))
            parts << element.plainText();
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case Type::Object: {
        QStringList parts;
        for (const auto &[key, value] : *std::get<std::shared_ptr<const JsonObject>>(v_))
            parts << key + QLatin1String(": ") + value.plainText();
        return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    }
    return {};
}

QString JsonValue::toJson() const
{
    switch (type()) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Bool:
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Integer:
        return QString::number(std::get<qint64>(v_));
    case Type::Double:
        // Unlike plainText(), this may use an exponent, which JSON allows: 1e21 gives 1e+21. A
        // whole double such as 2.0 gives 2, the same text as the integer.
        return QString::number(std::get<double>(v_), 'g', QLocale::FloatingPointShortest);
    case Type::String:
        return quoted(std::get<QString>(v_));
    case Type::Array: {
        QStringList parts;
        for (const auto &element : *std::get<std::shared_ptr<const JsonArray>>(v_))
            parts << element.toJson();
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case Type::Object: {
        QStringList parts;
        for (const auto &[key, value] : *std::get<std::shared_ptr<const JsonObject>>(v_))
            parts << quoted(key) + QLatin1Char(':') + value.toJson();
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    }
    return {};
}

bool JsonValue::operator==(const JsonValue &other) const
{
    // Numbers come before the type check, so that the integer 1 equals the double 1.0. Two
    // integers are compared exactly, since as doubles 9007199254740993 and 9007199254740992 would
    // be equal.
    if (isNumber() && other.isNumber())
        return isInteger() && other.isInteger() ? toInteger() == other.toInteger()
                                                : toDouble() == other.toDouble();
    if (type() != other.type())
        return false;
    // Arrays and objects are compared by content; comparing v_ would compare their pointers, and
    // two equal arrays made separately would differ.
    switch (type()) {
    case Type::Array:
        return toArray() == other.toArray();
    case Type::Object:
        // Member order counts: {"a":1,"b":2} and {"b":2,"a":1} are not equal.
        return toObject() == other.toObject();
    default:
        return v_ == other.v_;
    }
}

JsonObject::JsonObject(std::initializer_list<Member> members)
{
    // Through insert(), so a repeated key is merged: a=1, b=2, a=3 gives a=3, b=2.
    for (const auto &[key, value] : members)
        insert(key, value);
}

qsizetype JsonObject::find(const QString &key) const
{
    // An empty index means fewer than kIndexFrom members, few enough to scan. Once filled, it must
    // hold every key, because a miss in it is final.
    if (!index_.isEmpty())
        return index_.value(key, -1);
    for (qsizetype i = 0; i < members_.size(); ++i)
        if (members_[i].first == key)
            return i;
    return -1;
}

bool JsonObject::contains(const QString &key) const
{
    return find(key) >= 0;
}

JsonValue JsonObject::value(const QString &key) const
{
    // A missing key and a member that holds null give the same result; contains() tells them
    // apart.
    const qsizetype i = find(key);
    return i >= 0 ? members_[i].second : JsonValue();
}

std::optional<JsonObject::Member> JsonObject::first() const
{
    if (members_.isEmpty())
        return std::nullopt;
    return members_.first();
}

void JsonObject::insert(const QString &key, JsonValue value)
{
    // Replacing a value moves no member, so the index needs no change.
    if (const qsizetype i = find(key); i >= 0) {
        members_[i].second = std::move(value);
        return;
    }
    members_.append({key, std::move(value)});
    if (members_.size() > kIndexFrom) {
        index_.insert(key, members_.size() - 1);
    } else if (members_.size() == kIndexFrom) {
        // Room for 32 keys at once, so that the next members do not make the hash grow straight
        // away.
        index_.reserve(kIndexFrom * 2);
        for (qsizetype i = 0; i < members_.size(); ++i)
            index_.insert(members_[i].first, i);
    }
}
