// A reply that is not the JSON the caller expects: not JSON at all, not decodable text, or
// a value of another type.
#pragma once

#include <QString>
#include <stdexcept>

class JsonError : public std::runtime_error {
public:
    // Why the text was not taken.
    enum class Cause {
        NotJson,  // not JSON text, or not the value expected
        TooDeep,  // JSON nested deeper than the reader goes
        TooLarge, // JSON longer than the reader takes
    };

    explicit JsonError(const QString &what, Cause cause = Cause::NotJson)
        : std::runtime_error(what.toStdString()), cause_(cause)
    {
    }
    QString message() const { return QString::fromStdString(what()); }
    Cause cause() const { return cause_; }

private:
    Cause cause_;
};
