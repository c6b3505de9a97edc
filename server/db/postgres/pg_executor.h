// What runs a prepared PostgreSQL statement: PgConnection, seen by its statements. The
// result of a run is owned by a PgResult.
#pragma once

#include "db/db_error.h"

#include <memory>
#include <string>

struct pg_result;

namespace service {

struct PgResultFree {
    void operator()(pg_result *result) const;
};
using PgResult = std::unique_ptr<pg_result, PgResultFree>;

class PgExecutor {
public:
    // Runs the statement prepared under `name`; throws DbError on failure.
    virtual PgResult execute(const std::string &name, int count, const char *const *values,
                             const int *lengths, const int *formats) = 0;

protected:
    ~PgExecutor() = default;
};

} // namespace service
