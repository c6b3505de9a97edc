// Password hashing with argon2id (libsodium). The stored text carries its own salt and
// cost, so hashes made at any cost level verify at any other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace service {

class PasswordHasher {
public:
    enum class Cost { Min, Interactive, Moderate };

    explicit PasswordHasher(Cost cost);

    static std::optional<Cost> costFromName(std::string_view name);

    std::string hash(std::string_view password) const;
    bool verify(std::string_view storedHash, std::string_view password) const;

private:
    unsigned long long opsLimit_;
    std::size_t memLimit_;
};

} // namespace service
