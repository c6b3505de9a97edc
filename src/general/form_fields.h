// The form fields of one request: text keys and values in the order the caller set them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>

class FormFields {
public:
    using Field = std::pair<QString, QString>;

    FormFields() = default;
    FormFields(std::initializer_list<Field> fields);

    // An existing key keeps its place and takes the new value; a new key goes last.
    void set(const QString &key, const QString &value);
    std::optional<QString> value(const QString &key) const;
    bool contains(const QString &key) const { return value(key).has_value(); }
    qsizetype size() const { return fields_.size(); }
    const QList<Field> &fields() const { return fields_; }

    // application/x-www-form-urlencoded in UTF-8: each key and value percent-encoded as a
    // query component (a blank as "+"), pairs joined with "&" in order.
    QByteArray encoded() const;

    bool operator==(const FormFields &) const = default;

private:
    QList<Field> fields_;
};
