// One prepared PostgreSQL statement. Parameters go as text, blobs as binary; the server
// infers their types from the SQL. The whole result is fetched when the statement runs.
#pragma once

#include "db/postgres/pg_executor.h"
#include "db/statement.h"

#include <optional>
#include <string>
#include <vector>

namespace service {

class PgStatement : public StatementBackend {
public:
    PgStatement(PgExecutor &connection, std::string name);

    void bindText(int index, std::string_view text) override;
    void bindInteger(int index, std::int64_t value) override;
    void bindNull(int index) override;
    void bindBlob(int index, const void *data, std::size_t size) override;
    bool step() override;
    std::string text(int column) const override;
    std::string blob(int column) const override;
    std::int64_t integer(int column) const override;
    bool isNull(int column) const override;

private:
    void set(int index, std::optional<std::string> value, int format);

    PgExecutor &connection_;
    std::string name_;
    std::vector<std::optional<std::string>> values_;
    std::vector<int> formats_;
    PgResult result_;
    int rows_ = 0;
    int row_ = -1;
};

} // namespace service
