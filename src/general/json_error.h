// A reply that is not the JSON the caller expects: not JSON at all, not decodable text, or
// a value of another type.
#pragma once

#include <QString>
#include <stdexcept>

class JsonError : public std::runtime_error {
public:
    explicit JsonError(const QString &what) : std::runtime_error(what.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
