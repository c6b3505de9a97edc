/*
 * Keeps the members in a list, in order, and adds a hash from key to position once the list is
 * long enough; below that size find() scans the list. No method removes a member and a replaced
 * value stays in its place, so the stored positions stay right.
 */
#include "json_object.h"

JsonObject::JsonObject(std::initializer_list<Member> members)
{
    for (const auto &[key, value] : members)
        insert(key, value);
}

qsizetype JsonObject::find(const QString &key) const
{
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
    if (const qsizetype i = find(key); i >= 0) {
        members_[i].second = std::move(value);
        return;
    }
    members_.append({key, std::move(value)});
    // At 16 members the whole index is built; later ones are added singly, the 17th at position
    // 16.
    if (members_.size() > kIndexFrom) {
        index_.insert(key, members_.size() - 1);
    } else if (members_.size() == kIndexFrom) {
        index_.reserve(kIndexFrom * 2);
        for (qsizetype i = 0; i < members_.size(); ++i)
            index_.insert(members_[i].first, i);
    }
}
