/*
 * Makes session tokens, writes them as text and reads them back. issue() draws a new secret,
 * text() joins the three fields with '~', and parse() gives a token only when each field passes
 * its check. secretHash() derives the value that stands for the secret in storage.
 */
#include "store/session_token.h"

#include "support/secure_random.h"
#include "support/whole_number.h"

#include <sodium.h>

namespace service {

namespace {

constexpr std::size_t secretBytes = 32;
constexpr std::size_t maxTokenLength = 256;

} // namespace

SessionToken::SessionToken(std::string username, std::int64_t userId, std::string secret)
    : username_(std::move(username)), userId_(userId), secret_(std::move(secret))
{
}

SessionToken SessionToken::issue(std::string username, std::int64_t userId)
{
    return SessionToken(std::move(username), userId, randomHex(secretBytes));
}

std::optional<SessionToken> SessionToken::parse(std::string_view text)
{
    if (text.size() > maxTokenLength) {
        return std::nullopt;
    }
    const auto first = text.find('~');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const auto second = text.find('~', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    // For "ann~7~" and 64 digits, first is 3 and second is 5, so the id is the one character at 4.
    // A further '~' would fall into the secret and fail the check below.
    const std::string_view name = text.substr(0, first);
    const std::string_view idText = text.substr(first + 1, second - first - 1);
    const std::string_view secret = text.substr(second + 1);
    if (name.empty() || secret.size() != secretBytes * 2 || !isLowerHex(secret)) {
        return std::nullopt;
    }
    const auto id = wholeNumber<std::int64_t>(idText);
    if (!id || *id <= 0) {
        return std::nullopt;
    }
    return SessionToken(std::string(name), *id, std::string(secret));
}

std::string SessionToken::text() const
{
    return username_ + "~" + std::to_string(userId_) + "~" + secret_;
}

std::string SessionToken::secretHash() const
{
    // The hash covers the hexadecimal text, not the 32 bytes it encodes, and uses no key; changing
    // either would leave stored sessions without a match.
    std::string hash(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char *>(hash.data()), hash.size(),
                       reinterpret_cast<const unsigned char *>(secret_.data()), secret_.size(),
                       nullptr, 0);
    return hash;
}

} // namespace service
