// Encodes an 8-bit RGBA image as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace service {

// `rgba` holds width * height pixels, row by row, four bytes each.
std::string encodePng(int width, int height, const std::vector<std::uint8_t> &rgba);

} // namespace service
