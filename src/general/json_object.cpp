#include "json_object.h"

JsonObject::JsonObject(std::initializer_list<Member> members)
{
    for (const auto &[key, value] : members)
        insert(key, value);
}

bool JsonObject::contains(const QString &key) const
{
    for (const auto &m : members_)
        if (m.first == key)
            return true;
    return false;
}

JsonValue JsonObject::value(const QString &key) const
{
    for (const auto &m : members_)
        if (m.first == key)
            return m.second;
    return {};
}

std::optional<JsonObject::Member> JsonObject::first() const
{
    if (members_.isEmpty())
        return std::nullopt;
    return members_.first();
}

void JsonObject::insert(const QString &key, JsonValue value)
{
    for (auto &m : members_)
        if (m.first == key) {
            m.second = std::move(value);
            return;
        }
    members_.append({key, std::move(value)});
}
