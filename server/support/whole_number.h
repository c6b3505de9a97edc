// Reads a whole number written in decimal that fills the whole text; anything else (empty
// text, signs the type cannot hold, stray characters, values out of range) gives nothing.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace service {

template <class T> std::optional<T> wholeNumber(std::string_view text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace service
