// A decoded JSON value, and the JSON object whose members keep the order in which they
// were sent. The two are one recursive type: a value holds objects, an object holds values.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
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

// A JSON object whose members keep the order in which they were sent.
class JsonObject {
public:
    using Member = std::pair<QString, JsonValue>;

    JsonObject() = default;
    JsonObject(std::initializer_list<Member> members);

    qsizetype size() const { return members_.size(); }
    bool isEmpty() const { return members_.isEmpty(); }
    bool contains(const QString &key) const;
    // The member's value; null when there is no such member.
    JsonValue value(const QString &key) const;
    // The first member in the sent order, if any.
    std::optional<Member> first() const;
    // A new key goes last; an existing key keeps its place and takes the new value.
    void insert(const QString &key, JsonValue value);

    const QList<Member> &members() const { return members_; }
    QList<Member>::const_iterator begin() const { return members_.begin(); }
    QList<Member>::const_iterator end() const { return members_.end(); }

    bool operator==(const JsonObject &other) const { return members_ == other.members_; }

private:
    // The position of `key` among the members, or -1.
    qsizetype find(const QString &key) const;

    QList<Member> members_;
    // The position of each key, kept once the object has kIndexFrom members, so that a
    // wide object (outside input) is read in linear time, not quadratic.
    QHash<QString, qsizetype> index_;
    static constexpr qsizetype kIndexFrom = 16;
};
