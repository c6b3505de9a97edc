// Paints the car icons: one badge per brand in the brand's colour with its letters,
// and a grey badge with "?" for cars of no known brand. Painted once at start.
#pragma once

#include "support/car_brands.h"

#include <map>
#include <optional>
#include <string>

namespace service {

class IconPainter {
public:
    static constexpr int size = 96;

    explicit IconPainter(const CarBrands &brands);

    // The PNG file of a picture name, or nothing when there is no such picture.
    std::optional<std::string> png(const std::string &picture) const;

private:
    static std::string paint(const std::string &label, std::uint32_t colour);

    std::map<std::string, std::string> pictures_;
};

} // namespace service
