// The user a live session belongs to.
#pragma once

#include <cstdint>
#include <string>

namespace service {

struct AuthenticatedUser {
    std::int64_t id = 0;
    std::string username;
};

} // namespace service
