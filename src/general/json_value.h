// A decoded JSON value that keeps the order of object members as they were sent.
#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <variant>

class JsonObject;
class JsonValue;
using JsonArray = QList<JsonValue>;

class JsonValue {
public:
    enum class Type { Null, Bool, Integer, Double, String, Array, Object };

    JsonValue() = default; // null
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : v_(b) {}
    JsonValue(int n) : v_(qint64(n)) {}
    JsonValue(qint64 n) : v_(n) {}
    JsonValue(double d) : v_(d) {}
    JsonValue(QString s) : v_(std::move(s)) {}
    JsonValue(const char *s) : v_(QString::fromUtf8(s)) {}
    JsonValue(JsonArray a);
    JsonValue(JsonObject o);

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Double; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }

    // The value when it has that type, else false, 0, an empty text, list or object.
    bool toBool() const;
    double toDouble() const;
    qint64 toInteger() const; // whole numbers only
    QString toString() const;
    JsonArray toArray() const;
    JsonObject toObject() const;

    // The value as a person reads it: texts as they are, whole numbers without a fraction,
    // lists as "[a, b]", objects as "{key: value, key: value}", null as "null".
    QString plainText() const;
    // Compact JSON.
    QString toJson() const;

    bool operator==(const JsonValue &other) const;

private:
    std::variant<std::monostate, bool, qint64, double, QString, std::shared_ptr<const JsonArray>,
                 std::shared_ptr<const JsonObject>>
        v_;
};
