// A JSON object whose members keep the order in which they were sent.
#pragma once

#include "json_value.h"

#include <QHash>

#include <initializer_list>
#include <optional>
#include <utility>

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
