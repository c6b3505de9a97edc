/*
 * Recognises requests for changes to a list, reads the revision out of the validator they name,
 * and writes the 226 reply. The revision travels inside the tag: kindWithRevision() puts it into
 * the kind, and baseOf() parses it back, so the two must agree on the format. When baseOf() gives
 * nothing, the caller has no base to build changes on.
 */
#include "http/list_delta.h"

#include "http/entity_tag.h"
#include "support/header_text.h"

#include <httplib.h>

#include <string_view>

namespace service::delta {

bool asked(const httplib::Request &request)
{
    const auto count = request.get_header_value_count("A-IM");
    for (std::size_t i = 0; i < count; ++i) {
        const std::string header = request.get_header_value("A-IM", i);
        std::string_view list = header;
        while (!list.empty()) {
            const auto comma = list.find(',');
            // A token may carry parameters (";q=0.5"), which change nothing here.
            const std::string_view item = withoutOptionalSpace(
                list.substr(0, comma).substr(0, list.substr(0, comma).find(';')));
            if (equalsIgnoringCase(item, manipulation)) {
                return true;
            }
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        }
    }
    return false;
}

std::string kindWithRevision(std::string_view kind, std::int64_t highest)
{
    // Kind "list" with 42 gives "list-42", which EntityTag turns into W/"list-42-<digest>".
    return std::string(kind) + "-" + std::to_string(highest);
}

std::optional<Base> baseOf(const httplib::Request &request, std::string_view kind)
{
    if (!asked(request)) {
        return std::nullopt;
    }
    const std::vector<std::string> named = reply::namedTags(request);
    // With several validators it would be unclear which copy the changes should build on.
    if (named.size() != 1) {
        return std::nullopt;
    }
    std::string_view tag = named.front();
    if (tag.size() >= 2 && (tag[0] == 'W' || tag[0] == 'w') && tag[1] == '/') {
        tag.remove_prefix(2);
    }
    const std::string prefix = "\"" + std::string(kind) + "-";
    if (tag.size() < prefix.size() + 2 || tag.substr(0, prefix.size()) != prefix ||
        tag.back() != '"') {
        return std::nullopt;
    }
    tag = tag.substr(prefix.size());
    const auto dash = tag.find('-');
    // The digits end at the first dash after the prefix. No digits, or a negative revision, puts
    // the dash at 0. At most 18 digits are taken, so the sum below cannot overflow 64 bits.
    if (dash == 0 || dash == std::string_view::npos || dash > 18) {
        return std::nullopt;
    }
    std::int64_t highest = 0;
    for (const char c : tag.substr(0, dash)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        highest = highest * 10 + (c - '0');
    }
    // The tag is returned as the client wrote it, with any "W/", while the parsing above worked on
    // a shortened view.
    return Base{named.front(), highest};
}

void answer(httplib::Response &response, const std::string &base, const std::string &body)
{
    response.status = 226;
    response.set_header("IM", manipulation);
    response.set_header("Delta-Base", base);
    // The body holds only changes, so an ordinary cache must not keep it as the list itself.
    response.set_header("Cache-Control", "no-store, im");
    response.set_content(body, "application/json; charset=utf-8");
}

} // namespace service::delta
