// A failure reported by SQLite, with its result code.
#pragma once

#include <stdexcept>
#include <string>

namespace service {

class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string &message)
        : std::runtime_error("sqlite error " + std::to_string(code) + ": " + message), code_(code)
    {
    }
    int code() const { return code_; }
    // True for a violated UNIQUE or PRIMARY KEY constraint.
    bool isConstraint() const { return (code_ & 0xff) == 19; }

private:
    int code_;
};

} // namespace service
