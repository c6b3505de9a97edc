/*
 * Holds a fixed table of brands and finds a car's entry by the first word of its identifier.
 * pictureOf() builds on brandOf() and turns a miss into the fallback picture name.
 */
#include "support/car_brands.h"

#include <cctype>

namespace service {

// The prefix must be lower case and free of '_', ' ' and '-', because brandOf() compares it with a
// word cut and lowered that way. The picture may differ from it, as "aston_martin" does from
// "amr". Labels need the capitals A to Z; the icon font draws anything else as "?".
CarBrands::CarBrands()
    : brands_{
          {"alpine", "alpine", "alpine", "ALP", 0x1e5bc6},
          {"amr", "aston_martin", "aston martin", "AM", 0x00665e},
          {"audi", "audi", "audi", "AUD", 0xbb0a30},
          {"bentley", "bentley", "bentley", "BEN", 0x2f4f3f},
          {"bmw", "bmw", "bmw", "BMW", 0x1c69d4},
          {"chevrolet", "chevrolet", "chevrolet", "CHV", 0xc9a227},
          {"ferrari", "ferrari", "ferrari", "FER", 0xd40000},
          {"ford", "ford", "ford", "FRD", 0x133a7c},
          {"ginetta", "ginetta", "ginetta", "GIN", 0x6b2c91},
          {"honda", "honda", "honda", "HON", 0xcc0000},
          {"jaguar", "jaguar", "jaguar", "JAG", 0x3d3d3d},
          {"ktm", "ktm", "ktm", "KTM", 0xff6600},
          {"lamborghini", "lamborghini", "lamborghini", "LAM", 0xb8860b},
          {"lexus", "lexus", "lexus", "LEX", 0x4a4a4a},
          {"maserati", "maserati", "maserati", "MAS", 0x0c2340},
          {"mclaren", "mclaren", "mclaren", "MCL", 0xff8000},
          {"mercedes", "mercedes_amg", "mercedes-amg", "AMG", 0x00a19c},
          {"nissan", "nissan", "nissan", "NIS", 0xc3002f},
          {"porsche", "porsche", "porsche", "POR", 0x8a6d3b},
      }
{
}

std::optional<CarBrand> CarBrands::brandOf(std::string_view carName) const
{
    // "BMW M4" and "bmw_m4_gt3" both give "bmw". The whole word has to match, so "bmwx_1" finds
    // nothing, and neither does an empty name.
    std::string prefix;
    for (const char c : carName) {
        if (c == '_' || c == ' ' || c == '-') {
            break;
        }
        // The inner cast matters: tolower() is undefined for a negative char.
        prefix.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    for (const auto &brand : brands_) {
        if (brand.prefix == prefix) {
            return brand;
        }
    }
    return std::nullopt;
}

std::string CarBrands::pictureOf(std::string_view carName) const
{
    const auto brand = brandOf(carName);
    return brand ? brand->picture : std::string(unknownPicture);
}

} // namespace service
