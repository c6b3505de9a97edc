/*
 * Splits a form body into decoded name and value pairs, and checks fields for length and for valid
 * UTF-8. Decoding accepts any byte, so the UTF-8 check is a separate call on the filled object.
 * Lookups hand out either a pointer into the stored map or a copy that passed its limit.
 */
#include "http/form_fields.h"
#include "support/hex_digit.h"

#include <cstdint>

namespace service {

namespace {

std::string decodeComponent(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            // The size test comes first so that both digits exist before they are read. "%2B"
            // gives 2 * 16 + 11 = 43, a "+", which stays a plus because output is not decoded
            // again.
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c); // a stray "%" stays as it is
        }
    }
    return out;
}

} // namespace

void FormFields::set(std::string name, std::string value)
{
    values_[std::move(name)] = std::move(value);
}

const std::string *FormFields::find(std::string_view name) const
{
    const auto found = values_.find(name);
    return found == values_.end() ? nullptr : &found->second;
}

std::optional<std::string> FormFields::get(std::string_view name, FieldLimit limit) const
{
    const std::string *value = find(name);
    // Both bounds are inclusive and count bytes, not characters. A missing field and one of the
    // wrong length look the same to the caller; use find() to tell them apart.
    if (!value || value->size() < limit.minBytes || value->size() > limit.maxBytes) {
        return std::nullopt;
    }
    return *value;
}

std::optional<FormFields> FormFields::fromUrlEncoded(std::string_view body, std::size_t maxFields)
{
    FormFields fields;
    std::size_t count = 0;
    while (!body.empty()) {
        const auto amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        // Empty pairs, as in "a=1&&b=2", are skipped before counting. Repeated names do count each
        // time, though the map keeps one value.
        if (pair.empty()) {
            continue;
        }
        if (++count > maxFields) {
            return std::nullopt;
        }
        // Only the first "=" splits, so "a=b=c" gives "a" the value "b=c"; a pair without "=" gets
        // an empty value. Decoding comes after splitting, so an encoded "&" or "=" stays inside
        // its field.
        const auto equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        fields.set(decodeComponent(key), decodeComponent(value));
    }
    return fields;
}

bool FormFields::allValidUtf8() const
{
    for (const auto &[name, value] : values_) {
        if (!isValidUtf8(name) || !isValidUtf8(value)) {
            return false;
        }
    }
    return true;
}

bool FormFields::isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            // The lead byte tells how many continuation bytes follow and gives the top bits of the
            // code. C3 A9 starts with 3, then (3 << 6) | 0x29 gives 0xE9.
            extra = 1;
            code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, which also keeps the loop
        // below within bounds.
        if (i + extra >= text.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3f);
        }
        // Each code has one valid form, its shortest: C0 AF decodes to 0x2F, which fits one byte,
        // so it is refused. Surrogates and codes above 0x10FFFF, such as F4 90 80 80, are refused
        // too.
        const bool overlong = (extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) ||
                              (extra == 3 && code < 0x10000);
        if (overlong || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

} // namespace service
