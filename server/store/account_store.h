// User accounts and their login sessions.
#pragma once

#include "db/connection_pool.h"
#include "store/authenticated_user.h"
#include "store/password_hasher.h"
#include "support/clock.h"
#include "support/hash_gate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace service {

// A session ends after this long without a request.
inline constexpr std::int64_t sessionIdleSeconds = 180LL * 24 * 60 * 60;

class AccountStore {
public:
    // Password hashes pass `gate`: when it is full, the call answers Busy.
    AccountStore(ConnectionPool &pool, const PasswordHasher &hasher, HashGate &gate,
                 const Clock &clock);

    enum class Outcome { Done, Refused, Busy };
    struct Created {
        Outcome outcome; // Refused: the name is taken
        std::int64_t id = 0;
    };
    struct LoggedIn {
        Outcome outcome; // Refused: the name or the password is wrong
        std::string token;
    };

    // Creates the user. The name must already be in its stored (lower-case) form; it is
    // refused when taken (ignoring case).
    Created createAccount(const std::string &username, std::string_view password);
    // Opens a new session.
    LoggedIn login(std::string_view username, std::string_view password);
    // The user a token belongs to: its secret must match a stored session of the user
    // whose id and name the token carries, used within the last 180 days. Each use keeps
    // the session alive (counted in whole days, so that most requests write nothing).
    std::optional<AuthenticatedUser> authenticate(std::string_view token);
    // Ends the token's session; false when it has none.
    bool logout(std::string_view token);
    // Deletes the sessions that ended by idling; returns how many.
    int expireSessions();
    std::optional<AuthenticatedUser> findByName(std::string_view username);
    bool exists(std::string_view username);

private:
    ConnectionPool &pool_;
    const PasswordHasher &hasher_;
    HashGate &gate_;
    const Clock &clock_;
};

} // namespace service
