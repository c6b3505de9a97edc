/*
 * Builds a PNG in memory from raw pixels. encodePng checks the buffer's size, puts a filter byte
 * before each row, compresses the rows with zlib and wraps the result in chunks. putChunk frames
 * each chunk and relies on putU32 for the big-endian numbers that PNG requires.
 */
#include "support/png_writer.h"

#include <stdexcept>
#include <zlib.h>

namespace service {

namespace {

void putU32(std::string &out, std::uint32_t value)
{
    out.push_back(static_cast<char>((value >> 24) & 0xff));
    out.push_back(static_cast<char>((value >> 16) & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
    out.push_back(static_cast<char>(value & 0xff));
}

// `type` must have at least four characters. The checksum covers the type and the data but not the
// length, hence the joined string.
void putChunk(std::string &out, const char *type, const std::string &data)
{
    putU32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    const auto crc =
        crc32(0L, reinterpret_cast<const Bytef *>(typed.data()), static_cast<uInt>(typed.size()));
    putU32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

std::string encodePng(int width, int height, const std::vector<std::uint8_t> &rgba)
{
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    if (rgba.size() != stride * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("image size does not match its pixels");
    }
    // Every scan line starts with filter type 0 (none).
    std::string raw;
    // A 2 by 3 image has a stride of 8, so raw takes (8 + 1) * 3 = 27 bytes.
    raw.reserve((stride + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char *>(rgba.data()) + y * stride, stride);
    }
    // This is the worst case; compress2 overwrites it with the length really used, to which the
    // buffer is cut below.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef *>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("cannot compress image");
    }
    packed.resize(packedSize);

    std::string header;
    putU32(header, static_cast<std::uint32_t>(width));
    putU32(header, static_cast<std::uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no interlace

    std::string png("\x89PNG\r\n\x1a\n", 8);
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", std::string());
    return png;
}

} // namespace service
