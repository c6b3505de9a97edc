// Replies compressed with gzip for the clients that accept it (Accept-Encoding). A long
// reply made of many kept texts is compressed once per text: each text is kept as raw
// deflate blocks that end on a byte boundary (a sync flush) without ending the stream, so
// the blocks of any texts, one after the other and closed by a last piece, are one deflate
// stream; the gzip trailer's CRC is combined from the texts' own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace service::gzip {

// Whether the request accepts a reply compressed with gzip.
bool accepted(const httplib::Request &request);

// `bytes` as one whole gzip member.
std::string compress(std::string_view bytes);
// The texts one after the other as one whole gzip member, compressed with one dictionary
// across them: smaller than their pieces joined (see below), but made for this sequence.
std::string compressAll(const std::vector<std::string_view> &texts);

struct Piece {
    std::string deflated;
    std::uint32_t crc = 0;    // CRC-32 of the text
    std::uint64_t length = 0; // bytes of the text
};
// A text as blocks that other pieces may follow.
Piece piece(std::string_view text);
// A text as the blocks that end the stream.
Piece lastPiece(std::string_view text);

// A gzip member's header, and its trailer for the CRC and length of the whole text.
std::string header();
std::string trailer(std::uint32_t crc, std::uint64_t length);
// The CRC of a text followed by the piece's text.
std::uint32_t followedBy(std::uint32_t crc, const Piece &next);

// A JSON reply whose body is long enough to gain is compressed in place when the client
// accepts gzip. Every reply says that its form follows Accept-Encoding.
void encodeReply(const httplib::Request &request, httplib::Response &response);

} // namespace service::gzip
