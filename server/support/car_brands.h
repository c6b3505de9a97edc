// Which brand a car belongs to, told from the game's car identifier
// (e.g. "bmw_m4_gt3" -> BMW). Each brand has one icon picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace service {

struct CarBrand {
    std::string prefix;   // first word of the car identifiers of this brand
    std::string picture;  // icon base name: /resources/tuneshelf/icons/{picture}.png
    std::string name;     // the brand in lower case, as searched for
    std::string label;    // up to three capitals drawn on the icon
    std::uint32_t colour; // 0xRRGGBB
};

class CarBrands {
public:
    CarBrands();

    // The brand of a car identifier, or nothing for a car of no known brand.
    std::optional<CarBrand> brandOf(std::string_view carName) const;
    // The picture of a car; "unknown" for a car of no known brand.
    std::string pictureOf(std::string_view carName) const;
    const std::vector<CarBrand> &all() const { return brands_; }

    static constexpr const char *unknownPicture = "unknown";

private:
    std::vector<CarBrand> brands_;
};

} // namespace service
