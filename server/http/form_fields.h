// The fields of one request, as decoded from a form body or from the plain parts of a
// multipart body. A name given twice keeps its last value.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace service {

struct FieldLimit {
    std::size_t minBytes;
    std::size_t maxBytes;
};

class FormFields {
public:
    void set(std::string name, std::string value);
    const std::string *find(std::string_view name) const;
    // The field's value when present and within the limit.
    std::optional<std::string> get(std::string_view name, FieldLimit limit) const;

    // Decodes "application/x-www-form-urlencoded" ("+" is a blank, "%XX" a byte); nothing
    // when the body holds more than `maxFields` fields.
    static std::optional<FormFields> fromUrlEncoded(std::string_view body, std::size_t maxFields);
    static bool isValidUtf8(std::string_view text);
    // True when every name and value is valid UTF-8.
    bool allValidUtf8() const;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace service
