/*
 * Decides whether a client takes gzip and compresses replies with zlib, either whole or as pieces
 * to be joined. A joined reply is header(), any number of piece() blocks, one lastPiece(), then
 * trailer() with the CRC and length of all the texts. The CRC is built up by calling followedBy()
 * in the same order as the pieces, starting from 0 for no text.
 */
#include "http/gzip.h"
#include "support/header_text.h"

#include <httplib.h>
#include <zlib.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace service::gzip {

namespace {

// Shorter replies gain too little to pay for the compression.
constexpr std::size_t minimumBytes = 1024;

std::string_view trimmed(std::string_view text)
{
    // The cast matters because isspace is undefined for negative char values.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// Runs deflate over `text` with `windowBits` and ends with `flush`.
std::string deflated(std::string_view text, int windowBits, int flush)
{
    // One deflate call must do all the work, so the output buffer is sized for the worst case
    // beforehand.
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflate cannot start");
    }
    // The bound covers a finished stream; a sync flush adds at most a few bytes more.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, flush);
    // A finished stream reports its end. A sync flush is complete only when all input is used and
    // output space is left, since a full buffer may mean that more is pending.
    const bool done = flush == Z_FINISH
                          ? result == Z_STREAM_END
                          : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
    out.resize(out.size() - stream.avail_out);
    // The zlib state is released before the check below, so it is freed even when that throws.
    deflateEnd(&stream);
    if (!done) {
        throw std::runtime_error("deflate did not finish");
    }
    return out;
}

Piece pieceOf(std::string_view text, int flush)
{
    Piece piece;
    // Negative window bits give raw deflate without a header or checksum. Each piece starts a
    // fresh stream, so it never refers back to earlier text and can follow any other piece.
    piece.deflated = deflated(text, -MAX_WBITS, flush);
    piece.crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef *>(text.data()), static_cast<uInt>(text.size())));
    piece.length = text.size();
    return piece;
}

void appendLittleEndian(std::string &out, std::uint32_t value)
{
    // Lowest byte first, as the gzip trailer needs: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i, value >>= 8) {
        out.push_back(static_cast<char>(value & 0xff));
    }
}

} // namespace

bool accepted(const httplib::Request &request)
{
    bool gzip = false;
    bool gzipRefused = false;
    bool any = false;
    const std::string header = request.get_header_value("Accept-Encoding");
    std::string_view list = header;
    while (!list.empty()) {
        const auto comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        double quality = 1;
        if (const auto semicolon = item.find(';'); semicolon != std::string_view::npos) {
            const std::string_view parameter = trimmed(item.substr(semicolon + 1));
            if (parameter.size() > 2 && equalsIgnoringCase(parameter.substr(0, 2), "q=")) {
                // The copy gives strtod a terminated string. Text that is no number reads as 0,
                // which counts as a refusal.
                quality = std::strtod(std::string(parameter.substr(2)).c_str(), nullptr);
            }
            item = item.substr(0, semicolon);
        }
        item = trimmed(item);
        if (equalsIgnoringCase(item, "gzip") || equalsIgnoringCase(item, "x-gzip")) {
            (quality > 0 ? gzip : gzipRefused) = true;
        } else if (item == "*" && quality > 0) {
            any = true;
        }
    }
    // A wildcard does not override an explicit refusal: "gzip;q=0, *" gives false, while "*" alone
    // gives true.
    return gzip || (any && !gzipRefused);
}

std::string compress(std::string_view bytes)
{
    // Adding 16 to the window bits makes zlib write the gzip header and trailer itself.
    return deflated(bytes, MAX_WBITS + 16, Z_FINISH);
}

Piece piece(std::string_view text)
{
    return pieceOf(text, Z_SYNC_FLUSH);
}

Piece lastPiece(std::string_view text)
{
    return pieceOf(text, Z_FINISH);
}

std::string header()
{
    // Deflate, no name or time, unknown system.
    return std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
}

std::string trailer(std::uint32_t crc, std::uint64_t length)
{
    std::string out;
    appendLittleEndian(out, crc);
    // The format keeps the length modulo 2^32, so a text of 2^32 + 5 bytes records 5.
    appendLittleEndian(out, static_cast<std::uint32_t>(length & 0xffffffffU));
    return out;
}

std::uint32_t followedBy(std::uint32_t crc, const Piece &next)
{
    // Combining needs only the two CRCs and the length of the second text, so kept texts are not
    // read again. The order matters: swapping the texts gives another CRC.
    return static_cast<std::uint32_t>(
        crc32_combine(crc, next.crc, static_cast<z_off_t>(next.length)));
}

void encodeReply(const httplib::Request &request, httplib::Response &response)
{
    if (!response.has_header("Vary")) {
        response.set_header("Vary", "Accept-Encoding");
    }
    // Content-Type is matched by its beginning, so a charset parameter is allowed. Body and
    // headers must be set before this call.
    if (response.body.size() < minimumBytes || response.has_header("Content-Encoding") ||
        response.get_header_value("Content-Type").rfind("application/json", 0) != 0 ||
        !accepted(request)) {
        return;
    }
    std::string packed = compress(response.body);
    // The body is replaced, and the encoding announced, only when compression made it smaller.
    if (packed.size() < response.body.size()) {
        response.body.swap(packed);
        response.set_header("Content-Encoding", "gzip");
    }
}

} // namespace service::gzip
