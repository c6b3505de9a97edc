// Takes apart a body sent with "Transfer-Encoding: chunked", a block of received bytes at a
// time: the data of every chunk in the block is appended to one output in one pass, so a
// body of tiny chunks costs a few steps per byte, never a read or a call per chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace service {

class ChunkDecoder {
public:
    enum class Status { More, Done, Malformed };

    struct Step {
        std::size_t consumed = 0; // bytes of the input that belong to the body
        Status status = Status::More;
    };

    // Decodes what `input` holds of the body and appends the data to `out`. Bytes after
    // the body's end are left unconsumed: they are the next request's.
    Step decode(std::string_view input, std::string &out);

private:
    enum class State { Size, Extension, SizeEnd, Data, DataEnd, DataEndLf, Trailer, Done };

    State state_ = State::Size;
    std::uint64_t size_ = 0;
    std::size_t digits_ = 0;
    std::size_t lineBytes_ = 0;    // of the size line or the trailer line being read
    std::size_t trailerBytes_ = 0; // of every trailer line together
    bool carriageReturn_ = false;  // in the trailer: the line's CR came, its LF is next
};

} // namespace service
