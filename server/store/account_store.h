// User accounts and their login sessions.
#pragma once

#include "db/connection_pool.h"
#include "store/password_hasher.h"
#include "support/clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace service {

struct AuthenticatedUser {
    std::int64_t id = 0;
    std::string username;
};

class AccountStore {
public:
    AccountStore(ConnectionPool &pool, const PasswordHasher &hasher, const Clock &clock);

    // The new user's id, or nothing when the name is taken (ignoring case). The name must
    // already be in its stored (lower-case) form.
    std::optional<std::int64_t> createAccount(const std::string &username,
                                              std::string_view password);
    // A new session token, or nothing when the name or the password is wrong.
    std::optional<std::string> login(std::string_view username, std::string_view password);
    // The user a token belongs to: its secret must match a stored session of the user
    // whose id and name the token carries.
    std::optional<AuthenticatedUser> authenticate(std::string_view token);
    std::optional<AuthenticatedUser> findByName(std::string_view username);
    bool exists(std::string_view username);

private:
    ConnectionPool &pool_;
    const PasswordHasher &hasher_;
    const Clock &clock_;
};

} // namespace service
