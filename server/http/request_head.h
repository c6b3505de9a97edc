// What the connection front reads from a whole request head before it takes the body: the
// method, the path, how the body is framed, and the head to hand on once the body is
// received (without the framing headers: the body no longer follows it on the wire).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace service {

struct RequestHead {
    std::string method;
    std::string path; // percent-decoded, without the query
    std::string contentType;
    std::optional<std::uint64_t> contentLength;
    bool chunked = false;
    bool expectsContinue = false;
    // The head as the request handler reads it: the framing headers and Expect left out,
    // "Content-Length: 0" in their place.
    std::string forHandler;
    // Set when the body's framing cannot be accepted (the request is refused with 400).
    std::string problem;

    // Parses a head that ends with its empty line.
    static RequestHead parse(std::string_view head);
};

} // namespace service
