// Length limits of the request fields, in bytes of UTF-8.
#pragma once

#include "http/form_fields.h"

namespace service::limits {

inline constexpr FieldLimit username{1, 64};
inline constexpr FieldLimit password{1, 1024};
inline constexpr FieldLimit token{0, 256};
inline constexpr FieldLimit setupId{1, 64};
inline constexpr FieldLimit setupName{1, 255};
inline constexpr FieldLimit track{1, 128};
inline constexpr FieldLimit car{1, 128};
inline constexpr FieldLimit content{0, 1024 * 1024};
inline constexpr FieldLimit policy{1, 16};
inline constexpr FieldLimit number{1, 20};
inline constexpr FieldLimit fileName{1, 255};

// Fields of a form, or parts of a multipart body; no request of the protocol needs ten.
inline constexpr std::size_t fieldCount = 16;

// A whole form body; percent-encoding can triple the largest setup content.
inline constexpr std::size_t formBodyBytes = 4 * 1024 * 1024;

// New user names: 3 to 32 of a-z, 0-9, ".", "_" and "-", kept in lower case.
inline constexpr std::size_t usernameMinLength = 3;
inline constexpr std::size_t usernameMaxLength = 32;

} // namespace service::limits
