/*
 * Draws each badge into a pixel buffer, first a rounded square in the brand's colour, then the
 * label in white block letters over it, and encodes the result as PNG. The constructor paints
 * every picture and keeps the files in a map by picture name; png() only looks one up and returns
 * a copy. The map does not change after construction, so calls to png() may run at the same time.
 */
#include "support/icon_painter.h"

#include "support/png_writer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace service {

namespace {

// A 5x7 pixel font for the capitals and "?": one byte per row, the low five bits are the
// columns from left (bit 4) to right (bit 0).
using Glyph = std::array<std::uint8_t, 7>;

// clang-format off
constexpr std::array<Glyph, 26> capitals = {{
    {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11} /* A */,
    {0x1e, 0x11, 0x11, 0x1e, 0x11, 0x11, 0x1e} /* B */,
    {0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e} /* C */,
    {0x1e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1e} /* D */,
    {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f} /* E */,
    {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10} /* F */,
    {0x0e, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0f} /* G */,
    {0x11, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11} /* H */,
    {0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e} /* I */,
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0c} /* J */,
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11} /* K */,
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f} /* L */,
    {0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11} /* M */,
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11} /* N */,
    {0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e} /* O */,
    {0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10} /* P */,
    {0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d} /* Q */,
    {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11} /* R */,
    {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e} /* S */,
    {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04} /* T */,
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e} /* U */,
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04} /* V */,
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0a} /* W */,
    {0x11, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x11} /* X */,
    {0x11, 0x11, 0x0a, 0x04, 0x04, 0x04, 0x04} /* Y */,
    {0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f} /* Z */,
}};
// clang-format on
constexpr Glyph questionMark = {0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04};

// Lower case letters and digits also become the question mark, which keeps the index within the 26
// capitals.
Glyph glyphOf(char c)
{
    return c >= 'A' && c <= 'Z' ? capitals[static_cast<std::size_t>(c - 'A')] : questionMark;
}

// A square picture, row after row from the top, with four bytes a pixel: red, green, blue, alpha.
// It starts as all zeros, so a pixel that is not set stays transparent, as the corners of a badge
// do.
struct Canvas {
    explicit Canvas(int width) : side(width), pixels(static_cast<std::size_t>(width * width) * 4, 0)
    {
    }

    void set(int x, int y, std::uint32_t rgb, std::uint8_t alpha = 255)
    {
        // A label too wide for the badge is cut at the edges here instead of writing outside the
        // buffer: five letters would start at x = -10.
        if (x < 0 || y < 0 || x >= side || y >= side) {
            return;
        }
        // With a side of 96, the pixel at x 2, y 1 starts at byte (96 + 2) * 4 = 392.
        const std::size_t at = (static_cast<std::size_t>(y) * side + x) * 4;
        pixels[at] = static_cast<std::uint8_t>(rgb >> 16);
        pixels[at + 1] = static_cast<std::uint8_t>(rgb >> 8);
        pixels[at + 2] = static_cast<std::uint8_t>(rgb);
        pixels[at + 3] = alpha;
    }

    int side;
    std::vector<std::uint8_t> pixels;
};

// Finds the nearest point of the inner square whose corners are the centres of the rounding
// circles, then tests the distance to it. With side 96 and radius 18 the centres lie at 18 and 77:
// (0, 0) gives 324 + 324 = 648, above 324, and is outside; (0, 40) gives exactly 324 and is
// inside.
bool insideRoundedSquare(int x, int y, int side, int radius)
{
    const int cx = x < radius ? radius : (x >= side - radius ? side - radius - 1 : x);
    const int cy = y < radius ? radius : (y >= side - radius ? side - radius - 1 : y);
    const int dx = x - cx;
    const int dy = y - cy;
    return dx * dx + dy * dy <= radius * radius;
}

} // namespace

IconPainter::IconPainter(const CarBrands &brands)
{
    // Keyed by picture name, so of two brands sharing one the later would win.
    for (const auto &brand : brands.all()) {
        pictures_[brand.picture] = paint(brand.label, brand.colour);
    }
    pictures_[CarBrands::unknownPicture] = paint("?", 0x5a5a5a);
}

std::optional<std::string> IconPainter::png(const std::string &picture) const
{
    const auto found = pictures_.find(picture);
    if (found == pictures_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::string IconPainter::paint(const std::string &label, std::uint32_t colour)
{
    Canvas canvas(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (insideRoundedSquare(x, y, size, 18)) {
                canvas.set(x, y, colour);
            }
        }
    }
    // Letters of 5x7 cells, scaled so that three fit with a gap of one cell between them.
    const int count = static_cast<int>(label.size());
    // A letter advances six cells, five of glyph and one of gap, with no gap after the last. Three
    // letters at scale 4 are 17 * 4 = 68 wide and start at x 14, y 34; at scale 6 they would need
    // 102 of the 96 pixels. Two letters at scale 6 are 66 wide and start at x 15, y 27.
    const int scale = count >= 3 ? 4 : 6;
    const int textWidth = (count * 6 - 1) * scale;
    const int left = (size - textWidth) / 2;
    const int top = (size - 7 * scale) / 2;
    for (int i = 0; i < count; ++i) {
        const Glyph glyph = glyphOf(label[static_cast<std::size_t>(i)]);
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                // 0x10 is the leftmost column and moves right with the shift: a row of 0x11 lights
                // columns 0 and 4.
                if (!(glyph[static_cast<std::size_t>(row)] & (0x10 >> column))) {
                    continue;
                }
                for (int dy = 0; dy < scale; ++dy) {
                    for (int dx = 0; dx < scale; ++dx) {
                        canvas.set(left + (i * 6 + column) * scale + dx, top + row * scale + dy,
                                   0xffffff);
                    }
                }
            }
        }
    }
    return encodePng(size, size, canvas.pixels);
}

} // namespace service
