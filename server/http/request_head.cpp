/*
 * Parses a request head in one pass, collecting the facts needed to read the body and building a
 * second head for the handler. The request line gives method and path; each header line is then
 * either consumed as framing or copied to forHandler. Framing conflicts do not stop the parse:
 * they are left in problem, which the caller must check before relying on the length or the
 * coding.
 */
#include "http/request_head.h"
#include "support/hex_digit.h"

#include "support/whole_number.h"

#include <algorithm>
#include <cctype>

namespace service {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// "%XX" becomes the byte; anything else stays as it is.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" becomes 4 * 16 + 1 = 65, "A", while a
        // trailing "%4" stays as it is. Decoded bytes are not looked at again, so "%2541" gives
        // "%41".
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

RequestHead RequestHead::parse(std::string_view head)
{
    RequestHead parsed;
    // Lines are split at "\n" and trimmed, so a bare line feed ends a line as well as CRLF does.
    const auto firstEnd = head.find('\n');
    const std::string_view requestLine =
        trimmed(head.substr(0, firstEnd == std::string_view::npos ? head.size() : firstEnd));
    const auto space = requestLine.find(' ');
    // Without a space, method and path stay empty.
    if (space != std::string_view::npos) {
        parsed.method = std::string(requestLine.substr(0, space));
        std::string_view target = requestLine.substr(space + 1);
        target = target.substr(0, target.find(' '));
        // The query is cut off before decoding, so an encoded "%3F" remains part of the path.
        target = target.substr(0, target.find_first_of("?#"));
        parsed.path = percentDecoded(target);
    }
    // The handler gets the request line unchanged, with its query and escapes.
    parsed.forHandler.reserve(head.size() + 24);
    parsed.forHandler.append(
        head.substr(0, firstEnd == std::string_view::npos ? head.size() : firstEnd + 1));

    bool lengthGiven = false;
    std::size_t transferCodings = 0;
    std::size_t start = firstEnd == std::string_view::npos ? head.size() : firstEnd + 1;
    while (start < head.size()) {
        auto stop = head.find('\n', start);
        // A last line without a line break still reaches to the end of the head.
        if (stop == std::string_view::npos) {
            stop = head.size() - 1;
        }
        const std::string_view line = head.substr(start, stop + 1 - start);
        start = stop + 1;
        const auto colon = line.find(':');
        if (trimmed(line).empty()) {
            continue; // the empty line at the end
        }
        // A line without a colon gets an empty name, matches no framing header and is copied as it
        // is.
        const std::string name =
            colon == std::string_view::npos ? std::string() : lower(trimmed(line.substr(0, colon)));
        const std::string_view value =
            colon == std::string_view::npos ? std::string_view() : trimmed(line.substr(colon + 1));
        if (name == "content-length") {
            const auto length = wholeNumber<std::uint64_t>(value);
            // A repeated length is accepted only if it agrees: 5 and 5 pass, 5 and 6 do not.
            if (!length || (lengthGiven && parsed.contentLength != length)) {
                parsed.problem = "The request's length is not valid.";
            }
            lengthGiven = true;
            parsed.contentLength = length;
        } else if (name == "transfer-encoding") {
            ++transferCodings;
            parsed.chunked = lower(value) == "chunked";
        } else if (name == "expect") {
            parsed.expectsContinue = lower(value) == "100-continue";
        } else {
            if (name == "content-type") {
                parsed.contentType = std::string(value);
            }
            parsed.forHandler.append(line);
        }
    }
    if (transferCodings > 0) {
        // Only a single header saying just "chunked" is accepted; "gzip, chunked" or a second such
        // header is refused.
        if (transferCodings > 1 || !parsed.chunked) {
            parsed.problem = "The request's transfer coding is not supported.";
        } else if (lengthGiven) {
            // A length and a coding together are how requests are smuggled past a proxy.
            parsed.problem = "The request's length is given twice.";
        }
        parsed.contentLength.reset();
    }
    // The blank line was skipped in the loop so that this header could still be added before it.
    parsed.forHandler.append("Content-Length: 0\r\n\r\n");
    return parsed;
}

} // namespace service
