/*
 * Rewrites the placeholders in one pass over the SQL, carrying two pieces of state: the quote
 * character that is open, if any, and the largest number so far.
 */
#include "db/postgres/pg_sql.h"

namespace service {

std::string toDollarPlaceholders(std::string_view sql)
{
    std::string out;
    out.reserve(sql.size() + 16);
    int largest = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            out.push_back(c);
            if (c == quote) {
                quote = 0; // a doubled quote closes and opens again: the same result
            }
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out.push_back(c);
            continue;
        }
        if (c != '?') {
            out.push_back(c);
            continue;
        }
        std::size_t end = i + 1;
        int number = 0;
        // The bound ends the scan once the number has reached 100000, so the int cannot overflow.
        while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9' && number < 100000) {
            number = number * 10 + (sql[end] - '0');
            ++end;
        }
        // No digits followed: in "a = ?2 AND b = ?" the second parameter becomes $3.
        if (end == i + 1) {
            number = largest + 1;
        }
        if (number > largest) {
            largest = number;
        }
        out += '$';
        out += std::to_string(number);
        // The loop's own ++i then lands on the first character after the parameter.
        i = end - 1;
    }
    return out;
}

} // namespace service
