// Random values from the operating system's generator (libsodium).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace service {

// `bytes` random bytes written as lower-case hexadecimal (2 * bytes characters).
std::string randomHex(std::size_t bytes);

// Whether every character of `text` is a lower-case hexadecimal digit (0-9, a-f).
bool isLowerHex(std::string_view text);

} // namespace service
