// SQL written for both engines, made ready for PostgreSQL.
#pragma once

#include <string>
#include <string_view>

namespace service {

// Turns the parameters "?N" into "$N" and each bare "?" into the number after the
// largest one so far (the SQLite rule); text in quotes is left alone.
std::string toDollarPlaceholders(std::string_view sql);

} // namespace service
