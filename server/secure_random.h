// Random values from the operating system's generator (libsodium).
#pragma once

#include <cstddef>
#include <string>

namespace service {

// `bytes` random bytes written as lower-case hexadecimal (2 * bytes characters).
std::string randomHex(std::size_t bytes);

} // namespace service
