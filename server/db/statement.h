// One prepared statement, on whichever engine the connection speaks to. Values are
// always bound as parameters; no text from a request is ever spliced into SQL.
//
// SQL is written once for both engines: parameters are "?" or "?N" (numbered from 1)
// and the PostgreSQL backend turns them into "$N".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace service {

// What each engine implements; Statement is the handle the stores hold.
class StatementBackend {
public:
    virtual ~StatementBackend() = default;
    virtual void bindText(int index, std::string_view text) = 0;
    virtual void bindInteger(int index, std::int64_t value) = 0;
    virtual void bindNull(int index) = 0;
    virtual void bindBlob(int index, const void *data, std::size_t size) = 0;
    virtual bool step() = 0;
    virtual std::string text(int column) const = 0;
    virtual std::string blob(int column) const = 0;
    virtual std::int64_t integer(int column) const = 0;
    virtual bool isNull(int column) const = 0;
};

class Statement {
public:
    explicit Statement(std::unique_ptr<StatementBackend> backend) : backend_(std::move(backend)) {}

    // Parameters are numbered from 1.
    Statement &bind(int index, std::string_view text)
    {
        backend_->bindText(index, text);
        return *this;
    }
    Statement &bind(int index, std::int64_t value)
    {
        backend_->bindInteger(index, value);
        return *this;
    }
    Statement &bind(int index, int value) { return bind(index, std::int64_t{value}); }
    Statement &bindNull(int index)
    {
        backend_->bindNull(index);
        return *this;
    }
    Statement &bindBlob(int index, const void *data, std::size_t size)
    {
        backend_->bindBlob(index, data, size);
        return *this;
    }

    // Steps once: true when a row is available, false when the statement is done.
    bool step() { return backend_->step(); }
    // Runs a statement that returns no rows.
    void run()
    {
        while (step()) {
        }
    }

    // Columns are numbered from 0.
    std::string text(int column) const { return backend_->text(column); }
    std::string blob(int column) const { return backend_->blob(column); }
    std::optional<std::string> optionalText(int column) const
    {
        if (isNull(column)) {
            return std::nullopt;
        }
        return text(column);
    }
    std::int64_t integer(int column) const { return backend_->integer(column); }
    bool isNull(int column) const { return backend_->isNull(column); }

private:
    std::unique_ptr<StatementBackend> backend_;
};

} // namespace service
