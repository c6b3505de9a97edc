// A failure reported by the database engine, with the engine's own code (an SQLite
// result code or a PostgreSQL SQLSTATE) and what kind of failure it is.
#pragma once

#include <stdexcept>
#include <string>

namespace service {

class DbError : public std::runtime_error {
public:
    enum class Kind {
        Constraint,    // a violated UNIQUE, PRIMARY KEY, FOREIGN KEY or CHECK constraint
        Serialization, // the engine gave up a transaction that raced another; retry it
        Other,
    };

    DbError(Kind kind, const std::string &message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }
    bool isConstraint() const { return kind_ == Kind::Constraint; }

private:
    Kind kind_;
};

} // namespace service
