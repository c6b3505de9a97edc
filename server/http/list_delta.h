// List replies given as the changes since a list the client keeps (after RFC 3229's
// instance manipulations). A client that can rebuild a list from its kept copy asks with
// "A-IM: tuneshelf-keys" beside If-None-Match naming that copy's validator; a list reply
// that knows which of its elements changed since may then answer "226 IM Used" with
// "IM: tuneshelf-keys", the new list's ETag, "Delta-Base" naming the validator it builds
// on, and as body a JSON list in the new list's order: the whole object of each element
// that changed since, and for every other one a list [owner name, identifier] naming the
// object of the kept copy whose "username" and "id" are those.
//
// Revisions come from one counter for all setups (see SetupStore): the elements whose
// revision is above the base's highest changed since; the others are as the client keeps
// them, or not kept (an element that became visible to the client unchanged), which the
// client finds out and then asks for the whole list.
//
// A request without the header, or one the reply cannot answer so, gets the list as
// before, byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace service::delta {

// The instance manipulation of these replies.
inline constexpr const char *manipulation = "tuneshelf-keys";

// Whether the request's A-IM names the manipulation.
bool asked(const httplib::Request &request);

// The kind of a list validator (see EntityTag) that carries the highest revision among the
// list's elements: "<kind>-<highest>".
std::string kindWithRevision(std::string_view kind, std::int64_t highest);
// When the request asks for changes and names one validator, made with kindWithRevision
// and `kind`: that validator and its highest revision.
struct Base {
    std::string tag;
    std::int64_t highest = 0;
};
std::optional<Base> baseOf(const httplib::Request &request, std::string_view kind);
// Makes the reply the changes `body` since the list of validator `base`; the ETag is the
// caller's to set.
void answer(httplib::Response &response, const std::string &base, const std::string &body);

} // namespace service::delta
