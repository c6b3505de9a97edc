/*
 * Turns passwords into argon2id text and checks passwords against such text. The constructor fixes
 * the limits that hash() spends, while verify() uses neither of them: libsodium reads the limits
 * back out of the stored text.
 */
#include "store/password_hasher.h"

#include <sodium.h>

#include <stdexcept>

namespace service {

PasswordHasher::PasswordHasher(Cost cost)
{
    switch (cost) {
    case Cost::Min:
        opsLimit_ = crypto_pwhash_argon2id_OPSLIMIT_MIN;
        memLimit_ = crypto_pwhash_argon2id_MEMLIMIT_MIN;
        break;
    case Cost::Interactive:
        opsLimit_ = crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE;
        memLimit_ = crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE;
        break;
    case Cost::Moderate:
        opsLimit_ = crypto_pwhash_argon2id_OPSLIMIT_MODERATE;
        memLimit_ = crypto_pwhash_argon2id_MEMLIMIT_MODERATE;
        break;
    }
}

std::optional<PasswordHasher::Cost> PasswordHasher::costFromName(std::string_view name)
{
    if (name == "min") {
        return Cost::Min;
    }
    if (name == "interactive") {
        return Cost::Interactive;
    }
    if (name == "moderate") {
        return Cost::Moderate;
    }
    // Names match exactly, so "Min" gives no cost; what to do then is left to the caller.
    return std::nullopt;
}

std::string PasswordHasher::hash(std::string_view password) const
{
    char out[crypto_pwhash_argon2id_STRBYTES];
    if (crypto_pwhash_argon2id_str(out, password.data(), password.size(), opsLimit_, memLimit_) !=
        0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    return std::string(out);
}

bool PasswordHasher::verify(std::string_view storedHash, std::string_view password) const
{
    // libsodium reads the hash as a zero-terminated string, which a string_view does not promise.
    // Text that is no argon2id hash fails like a wrong password.
    const std::string stored(storedHash);
    return crypto_pwhash_argon2id_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

} // namespace service
