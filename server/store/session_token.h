// The session token: "<user name>~<user id>~<secret>". The secret is 256 random bits
// written as 64 hexadecimal digits; the service keeps only its BLAKE2b hash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace service {

class SessionToken {
public:
    // A new token for the user, with a fresh secret.
    static SessionToken issue(std::string username, std::int64_t userId);
    // Splits a token text; nothing when it does not have the token's form.
    static std::optional<SessionToken> parse(std::string_view text);

    const std::string &username() const { return username_; }
    std::int64_t userId() const { return userId_; }
    std::string text() const;
    // The 32-byte hash under which the session is stored.
    std::string secretHash() const;

private:
    SessionToken(std::string username, std::int64_t userId, std::string secret);

    std::string username_;
    std::int64_t userId_;
    std::string secret_;
};

} // namespace service
