// Validators of replies (ETag) and the answer "not modified" to a request that names the
// current one (If-None-Match). A tag is a digest of what the reply is made from, read from
// the database, so every instance on one database gives the same tag for the same state.
// List tags are weak: the same list compressed or not is the same to the client.
#pragma once

#include <sodium.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace service {

// Digests the parts of a reply's state in order; each part is framed, so that no two
// sequences of parts digest alike by running into one another.
class EntityTag {
public:
    // `kind` names the reply (and the form of its state): tags of different replies, or of
    // another layout of one reply, never match.
    explicit EntityTag(std::string_view kind);

    EntityTag &add(std::int64_t number);
    EntityTag &add(std::string_view text);

    // W/"<kind>-<digest>" and "<kind>-<digest>".
    std::string weak();
    std::string strong();

private:
    std::string digest();

    std::string kind_;
    crypto_generichash_state state_;
};

namespace reply {

// The validators that the request's If-None-Match names, as written ("*" left out).
std::vector<std::string> namedTags(const httplib::Request &request);
// Whether the request's If-None-Match names `tag` (or is "*"), compared weakly.
bool matches(const httplib::Request &request, const std::string &tag);
// Sets the reply's ETag to `tag`; when the request names it, the reply becomes 304 with no
// body and the answer is true: the caller sends nothing more.
bool validated(const httplib::Request &request, httplib::Response &response,
               const std::string &tag);

} // namespace reply

} // namespace service
