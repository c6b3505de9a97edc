#include "http/chunk_decoder.h"
#include "support/hex_digit.h"

#include <algorithm>

namespace service {

namespace {

// A size line holds at most this much, extensions included; the trailer section all in all.
constexpr std::size_t maxSizeLine = 1024;
constexpr std::size_t maxTrailer = 16 * 1024;
constexpr std::size_t maxDigits = 15; // under 2^60: no overflow when counting

} // namespace

ChunkDecoder::Step ChunkDecoder::decode(std::string_view input, std::string &out)
{
    std::size_t at = 0;
    const auto malformed = [&] { return Step{at, Status::Malformed}; };
    if (state_ == State::Done) {
        return Step{0, Status::Done};
    }
    while (at < input.size()) {
        if (state_ == State::Data) {
            const auto take =
                static_cast<std::size_t>(std::min<std::uint64_t>(size_, input.size() - at));
            out.append(input.data() + at, take);
            at += take;
            size_ -= take;
            if (size_ == 0) {
                state_ = State::DataEnd;
            }
            continue;
        }
        const char c = input[at++];
        switch (state_) {
        case State::Size: {
            const int digit = hexValue(c);
            if (digit >= 0) {
                if (++digits_ > maxDigits) {
                    return malformed();
                }
                size_ = size_ * 16 + static_cast<std::uint64_t>(digit);
            } else if (digits_ > 0 && (c == ';' || c == ' ' || c == '\t')) {
                state_ = State::Extension;
            } else if (digits_ > 0 && c == '\r') {
                state_ = State::SizeEnd;
            } else {
                return malformed(); // no digit before the size line's end, or a stray byte
            }
            ++lineBytes_;
            break;
        }
        case State::Extension:
            if (c == '\r') {
                state_ = State::SizeEnd;
            } else if (c == '\n' || ++lineBytes_ > maxSizeLine) {
                return malformed();
            }
            break;
        case State::SizeEnd:
            if (c != '\n') {
                return malformed();
            }
            lineBytes_ = 0;
            digits_ = 0;
            state_ = size_ == 0 ? State::Trailer : State::Data;
            break;
        case State::DataEnd:
            if (c != '\r') {
                return malformed();
            }
            state_ = State::DataEndLf;
            break;
        case State::DataEndLf:
            if (c != '\n') {
                return malformed();
            }
            state_ = State::Size;
            break;
        case State::Trailer:
            // Trailer fields are read past and dropped; an empty line ends the body.
            if (++trailerBytes_ > maxTrailer) {
                return malformed();
            }
            if (carriageReturn_) {
                if (c != '\n') {
                    return malformed();
                }
                carriageReturn_ = false;
                if (lineBytes_ == 0) {
                    state_ = State::Done;
                    return Step{at, Status::Done};
                }
                lineBytes_ = 0;
            } else if (c == '\r') {
                carriageReturn_ = true;
            } else if (c == '\n') {
                return malformed();
            } else {
                ++lineBytes_;
            }
            break;
        case State::Data:
        case State::Done:
            break;
        }
    }
    return Step{at, state_ == State::Done ? Status::Done : Status::More};
}

} // namespace service
