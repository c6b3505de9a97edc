/*
 * Holds the fields in a list searched from the front; set() replaces the value on a match, so a
 * key occurs at most once.
 */
#include "form_fields.h"

#include <QUrl>

namespace {

// A "+" in the text is itself encoded, so it cannot be mistaken for a blank: "a b+c" gives
// "a+b%2Bc".
QByteArray component(const QString &text)
{
    // Percent-encodes everything but the unreserved characters; a blank becomes "+".
    return QUrl::toPercentEncoding(text, " ").replace(' ', '+');
}

} // namespace

FormFields::FormFields(std::initializer_list<Field> fields)
{
    for (const auto &[key, value] : fields)
        set(key, value);
}

void FormFields::set(const QString &key, const QString &value)
{
    for (auto &f : fields_)
        if (f.first == key) {
            f.second = value;
            return;
        }
    fields_.append({key, value});
}

std::optional<QString> FormFields::value(const QString &key) const
{
    for (const auto &f : fields_)
        if (f.first == key)
            return f.second;
    return std::nullopt;
}

QByteArray FormFields::encoded() const
{
    QByteArray body;
    for (const auto &[key, value] : fields_) {
        // Even a pair of empty texts adds "=", so the body is empty only before the first pair.
        if (!body.isEmpty())
            body += '&';
        body += component(key) + '=' + component(value);
    }
    return body;
}
