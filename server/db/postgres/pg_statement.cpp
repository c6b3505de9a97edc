/*
 * Collects parameters for a statement that is already prepared on the server, runs it on the first
 * step() and then walks through the result held in memory. The bind methods all end in set(),
 * which stores each value with its wire format. The column readers use the row that step() last
 * moved to, and give an empty value, zero or "is null" when there is no such row.
 */
#include "db/postgres/pg_statement.h"

#include <libpq-fe.h>

#include <charconv>

namespace service {

PgStatement::PgStatement(PgExecutor &connection, std::string name)
    : connection_(connection), name_(std::move(name))
{
}

void PgStatement::set(int index, std::optional<std::string> value, int format)
{
    if (index < 1) {
        throw DbError(DbError::Kind::Other, "postgresql: parameter numbers start at 1");
    }
    const auto position = static_cast<std::size_t>(index);
    if (values_.size() < position) {
        // Parameters may be bound in any order: binding number 3 first leaves 1 and 2 empty, and
        // they go out as NULL unless they are bound later.
        values_.resize(position);
        formats_.resize(position, 0);
    }
    values_[position - 1] = std::move(value);
    formats_[position - 1] = format;
}

void PgStatement::bindText(int index, std::string_view text)
{
    set(index, std::string(text), 0);
}

void PgStatement::bindInteger(int index, std::int64_t value)
{
    set(index, std::to_string(value), 0);
}

void PgStatement::bindNull(int index)
{
    set(index, std::nullopt, 0);
}

void PgStatement::bindBlob(int index, const void *data, std::size_t size)
{
    set(index, std::string(static_cast<const char *>(data), size), 1);
}

bool PgStatement::step()
{
    // Only the first call runs the statement, so everything must be bound before it. Later calls
    // reuse the result.
    if (!result_) {
        std::vector<const char *> values(values_.size());
        std::vector<int> lengths(values_.size());
        for (std::size_t i = 0; i < values_.size(); ++i) {
            // libpq takes a null pointer as SQL NULL. An empty string still has a non-null
            // pointer, so the two stay distinct.
            values[i] = values_[i] ? values_[i]->data() : nullptr;
            lengths[i] = values_[i] ? static_cast<int>(values_[i]->size()) : 0;
        }
        result_ = connection_.execute(name_, static_cast<int>(values_.size()), values.data(),
                                      lengths.data(), formats_.data());
        rows_ = PQntuples(result_.get());
    }
    // row_ starts at -1, so two rows give row 0, row 1 and then false. Leaving row_ at rows_ keeps
    // further calls false and the readers empty.
    if (row_ + 1 >= rows_) {
        row_ = rows_;
        return false;
    }
    ++row_;
    return true;
}

// PQgetvalue() gives an empty string for SQL NULL, so only isNull() tells NULL from empty text.
std::string PgStatement::text(int column) const
{
    if (!result_ || row_ < 0 || row_ >= rows_) {
        return std::string();
    }
    return std::string(PQgetvalue(result_.get(), row_, column),
                       static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)));
}

std::string PgStatement::blob(int column) const
{
    if (!result_ || row_ < 0 || row_ >= rows_ || PQgetisnull(result_.get(), row_, column)) {
        return std::string();
    }
    std::size_t size = 0;
    // Decodes the text form of a bytea value into memory that libpq allocates, which has to go
    // back through PQfreemem().
    unsigned char *bytes = PQunescapeBytea(
        reinterpret_cast<const unsigned char *>(PQgetvalue(result_.get(), row_, column)), &size);
    if (!bytes) {
        throw DbError(DbError::Kind::Other, "postgresql: cannot read a blob");
    }
    std::string out(reinterpret_cast<const char *>(bytes), size);
    PQfreemem(bytes);
    return out;
}

std::int64_t PgStatement::integer(int column) const
{
    const std::string value = text(column);
    std::int64_t number = 0;
    // from_chars() leaves the number at 0 when the text does not start with one, as with NULL or
    // no current row.
    std::from_chars(value.data(), value.data() + value.size(), number);
    return number;
}

bool PgStatement::isNull(int column) const
{
    return !result_ || row_ < 0 || row_ >= rows_ || PQgetisnull(result_.get(), row_, column);
}

} // namespace service
