/*
 * Builds validators by feeding parts into a running BLAKE2b hash and compares them with the
 * request's If-None-Match. A caller constructs a tag with its kind, chains add() calls in a fixed
 * order, then asks for weak() or strong() once. The resulting string goes to validated(), which
 * sets the header and decides between 304 and a full reply.
 */
#include "http/entity_tag.h"
#include "support/header_text.h"

#include <httplib.h>

#include <array>

namespace service {

namespace {

constexpr std::size_t digestBytes = 16;

// The opaque part of an entity tag: without "W/", with its quotes.
std::string_view opaque(std::string_view tag)
{
    if (tag.size() >= 2 && (tag[0] == 'W' || tag[0] == 'w') && tag[1] == '/') {
        tag.remove_prefix(2);
    }
    return tag;
}

} // namespace

EntityTag::EntityTag(std::string_view kind) : kind_(kind)
{
    crypto_generichash_init(&state_, nullptr, 0, digestBytes);
    add(kind);
}

EntityTag &EntityTag::add(std::int64_t number)
{
    // A number goes in as the byte "n" and eight bytes, lowest first, whatever the machine's byte
    // order: 258 gives "n", 2, 1 and six zeros.
    std::array<unsigned char, 9> bytes{'n'};
    auto value = static_cast<std::uint64_t>(number);
    for (std::size_t i = 1; i < bytes.size(); ++i, value >>= 8) {
        bytes[i] = static_cast<unsigned char>(value & 0xff);
    }
    crypto_generichash_update(&state_, bytes.data(), bytes.size());
    return *this;
}

EntityTag &EntityTag::add(std::string_view text)
{
    // The length goes in before the bytes, so "ab" then "c" digests differently from "a" then
    // "bc".
    add(static_cast<std::int64_t>(text.size()));
    crypto_generichash_update(&state_, reinterpret_cast<const unsigned char *>(text.data()),
                              text.size());
    return *this;
}

std::string EntityTag::digest()
{
    std::array<unsigned char, digestBytes> raw{};
    // Finishing ends the hash state, so no add() and no second weak() or strong() may follow on
    // the same object.
    crypto_generichash_final(&state_, raw.data(), raw.size());
    // sodium_bin2hex also writes a closing NUL: 16 bytes need 33 characters, and pop_back leaves
    // 32.
    std::string hex(raw.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    return hex;
}

std::string EntityTag::weak()
{
    return "W/\"" + kind_ + "-" + digest() + "\"";
}

std::string EntityTag::strong()
{
    return "\"" + kind_ + "-" + digest() + "\"";
}

namespace reply {

namespace {

// Every item of the request's If-None-Match, "*" included.
std::vector<std::string> namedItems(const httplib::Request &request)
{
    std::vector<std::string> items;
    const auto count = request.get_header_value_count("If-None-Match");
    for (std::size_t i = 0; i < count; ++i) {
        const std::string header = request.get_header_value("If-None-Match", i);
        std::string_view list = header;
        while (!list.empty()) {
            // Tags hold no comma, so a list splits at each one.
            const auto comma = list.find(',');
            const std::string_view item = withoutOptionalSpace(list.substr(0, comma));
            if (!item.empty()) {
                items.emplace_back(item);
            }
            // The npos test ends the loop: npos + 1 wraps to 0 and would give the same list again.
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        }
    }
    return items;
}

} // namespace

std::vector<std::string> namedTags(const httplib::Request &request)
{
    std::vector<std::string> tags = namedItems(request);
    std::erase(tags, "*");
    return tags;
}

bool matches(const httplib::Request &request, const std::string &tag)
{
    for (const std::string &item : namedItems(request)) {
        if (item == "*" || opaque(item) == opaque(tag)) {
            return true;
        }
    }
    return false;
}

bool validated(const httplib::Request &request, httplib::Response &response, const std::string &tag)
{
    // The tag is set before the comparison, so the 304 carries it as well.
    response.set_header("ETag", tag);
    if (!matches(request, tag)) {
        return false;
    }
    response.status = 304;
    response.body.clear();
    return true;
}

} // namespace reply

} // namespace service
