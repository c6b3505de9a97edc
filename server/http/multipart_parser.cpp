/*
 * Splits a multipart body into parts with a state machine that accepts blocks cut at any byte.
 * feed() adds each block to pending_, takes as many steps as the bytes allow and keeps the
 * undecided tail for the next call. Part heads go through beginPart(), which tells the receiver of
 * the name, and content goes straight to the receiver. Once status_ leaves More it stays, and
 * later calls return it unchanged. The caller ends with finish(), because only that can report
 * Done.
 */
#include "http/multipart_parser.h"
#include "support/header_text.h"

#include <algorithm>
#include <optional>

namespace service {

namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::size_t maxBoundary = 70;
// The head of one part: its header lines together.
constexpr std::size_t maxPartHead = 8 * 1024;

// The parameters after the first ";" of a header value: key=value or key="value".
// Calls `found` with each key and its value (quotes removed).
template <typename Found> void forEachParameter(std::string_view value, Found found)
{
    auto at = value.find(';');
    while (at != std::string_view::npos) {
        std::string_view rest = withoutOptionalSpace(value.substr(at + 1));
        const auto equals = rest.find('=');
        if (equals == std::string_view::npos) {
            return;
        }
        const std::string_view key = withoutOptionalSpace(rest.substr(0, equals));
        rest = withoutOptionalSpace(rest.substr(equals + 1));
        std::string_view parameter;
        std::size_t next = 0;
        if (!rest.empty() && rest.front() == '"') {
            // The value ends at the quote before the next parameter or the end: clients
            // send a quote inside a file name as it is.
            auto close = rest.find('"', 1);
            // A quote closes the value only when ";" or nothing follows it. For "a"b.txt"; x=1 the
            // quote after a is followed by b and is skipped, the one after .txt is followed by
            // ";", and the value is a"b.txt.
            while (close != std::string_view::npos) {
                const std::string_view after = withoutOptionalSpace(rest.substr(close + 1));
                if (after.empty() || after.front() == ';') {
                    break;
                }
                close = rest.find('"', close + 1);
            }
            // An unclosed quote ends the scan: this parameter and what follows it are not
            // reported.
            if (close == std::string_view::npos) {
                return;
            }
            parameter = rest.substr(1, close - 1);
            next = close + 1;
        } else {
            next = std::min(rest.find(';'), rest.size());
            parameter = withoutOptionalSpace(rest.substr(0, next));
        }
        found(key, parameter);
        // Searching from `next` steps over any semicolon inside the quoted value just read.
        const auto semicolon = rest.find(';', next);
        if (semicolon == std::string_view::npos) {
            return;
        }
        value = rest;
        at = semicolon;
    }
}

} // namespace

std::string MultipartParser::boundaryOf(std::string_view contentType)
{
    const std::string_view type =
        withoutOptionalSpace(contentType.substr(0, contentType.find(';')));
    if (!equalsIgnoringCase(type, "multipart/form-data")) {
        return {};
    }
    std::string boundary;
    forEachParameter(contentType, [&](std::string_view key, std::string_view value) {
        if (equalsIgnoringCase(key, "boundary")) {
            boundary = std::string(value);
        }
    });
    // An over-long boundary is treated like a missing one: the caller gets an empty string for
    // both.
    if (boundary.size() > maxBoundary) {
        return {};
    }
    return boundary;
}

MultipartParser::MultipartParser(const std::string &boundary, Receiver &receiver)
    : receiver_(receiver), delimiter_("\r\n--" + boundary),
      // The first delimiter may open the body without the line break before it.
      pending_(crlf)
{
}

// Records the reason and the final status; feed() and finish() then repeat that status without
// reading further.
MultipartParser::Status MultipartParser::fail(std::string problem, Status status)
{
    problem_ = std::move(problem);
    status_ = status;
    pending_.clear();
    return status_;
}

// Reads the name and file name from the head's form-data line and offers the part to the receiver.
// On false, status_ is already set: Malformed when no line gives a name, Stopped when the receiver
// declines.
bool MultipartParser::beginPart(std::string_view head)
{
    std::optional<Part> part;
    std::size_t start = 0;
    // With "<=" an empty head still gets one pass, over an empty line, and then fails for want of
    // a name. The last line moves start past the end, which ends the loop.
    while (start <= head.size()) {
        const auto end = std::min(head.find(crlf, start), head.size());
        const std::string_view line = head.substr(start, end - start);
        start = end + crlf.size();
        const auto colon = line.find(':');
        if (colon == std::string_view::npos ||
            !equalsIgnoringCase(withoutOptionalSpace(line.substr(0, colon)),
                                "content-disposition")) {
            continue;
        }
        const std::string_view value = withoutOptionalSpace(line.substr(colon + 1));
        if (!equalsIgnoringCase(withoutOptionalSpace(value.substr(0, value.find(';'))),
                                "form-data")) {
            continue;
        }
        Part found;
        bool named = false;
        forEachParameter(value, [&](std::string_view key, std::string_view parameter) {
            if (equalsIgnoringCase(key, "name")) {
                found.name = std::string(parameter);
                named = true;
            } else if (equalsIgnoringCase(key, "filename")) {
                found.fileName = std::string(parameter);
            }
        });
        // A later form-data line that has a name replaces an earlier one; one without a name
        // changes nothing.
        if (named) {
            part = std::move(found);
        }
    }
    if (!part) {
        fail("A part of the multipart body has no name.");
        return false;
    }
    if (!receiver_.partBegins(*part)) {
        status_ = Status::Stopped;
        return false;
    }
    return true;
}

MultipartParser::Status MultipartParser::feed(std::string_view bytes)
{
    if (status_ != Status::More) {
        return status_;
    }
    if (state_ == State::Epilogue) {
        return Status::More; // what follows the closing delimiter is dropped
    }
    pending_.append(bytes);
    std::string_view rest = pending_;
    while (!rest.empty()) {
        if (state_ == State::Preamble || state_ == State::Data) {
            // With boundary AB the delimiter is 6 bytes long. If 10 bytes are held and it is not
            // among them, 10 - 6 + 1 = 5 can go out, while the last 5 may be the start of a
            // delimiter that the next block completes. In the preamble the same bytes are dropped
            // instead of handed on.
            const auto found = rest.find(delimiter_);
            // Without a delimiter, all but what may be its start is content.
            const std::size_t content =
                found != std::string_view::npos
                    ? found
                    : (rest.size() >= delimiter_.size() ? rest.size() - delimiter_.size() + 1 : 0);
            if (state_ == State::Data && content > 0 &&
                !receiver_.partData(rest.substr(0, content))) {
                status_ = Status::Stopped;
                return status_;
            }
            if (found == std::string_view::npos) {
                rest.remove_prefix(content);
                break;
            }
            if (state_ == State::Data) {
                receiver_.partEnds();
            }
            rest.remove_prefix(found + delimiter_.size());
            state_ = State::AfterDelimiter;
        } else if (state_ == State::AfterDelimiter) {
            // Two bytes are needed to tell the closing "--" from the line break before another
            // part, so wait if only one has come.
            if (rest.size() < 2) {
                break;
            }
            if (rest.substr(0, 2) == "--") {
                state_ = State::Epilogue;
                // An empty rest makes the erase below clear all of pending_.
                rest = {};
                break;
            }
            if (rest.substr(0, 2) != crlf) {
                return fail("The multipart body could not be read.");
            }
            state_ = State::PartHead; // the line break stays: the head is found between two
        } else if (state_ == State::PartHead) {
            // The search starts at the line break left in place above. For "\r\nA: b\r\n\r\n" it
            // finds end = 6, and the head is the 4 bytes from offset 2, "A: b".
            const auto end = rest.find("\r\n\r\n");
            if (end == std::string_view::npos) {
                // The cap also applies to an unfinished head, so pending_ cannot grow without
                // bound while its end is awaited.
                if (rest.size() > maxPartHead) {
                    return fail("The request is too large.", Status::TooLarge);
                }
                break;
            }
            if (end > maxPartHead) {
                return fail("The request is too large.", Status::TooLarge);
            }
            // An empty head ("\r\n\r\n" at once) names nothing and is refused below.
            const std::string_view head = end < crlf.size()
                                              ? std::string_view()
                                              : rest.substr(crlf.size(), end - crlf.size());
            if (!beginPart(head)) {
                return status_;
            }
            // Skips the blank line. If a delimiter follows at once the part is empty: partEnds()
            // comes without any partData().
            rest.remove_prefix(end + 4);
            state_ = State::Data;
        } else {
            break;
        }
    }
    // rest is a view of the tail of pending_, so cutting off the difference in length keeps just
    // the undecided bytes. It must come last, as erasing invalidates the view.
    pending_.erase(0, pending_.size() - rest.size());
    return status_;
}

MultipartParser::Status MultipartParser::finish()
{
    if (status_ != Status::More) {
        return status_;
    }
    // A body that ends before its closing delimiter is refused, even if its last part looked
    // complete.
    if (state_ != State::Epilogue) {
        return fail("The multipart body could not be read.");
    }
    status_ = Status::Done;
    return status_;
}

} // namespace service
