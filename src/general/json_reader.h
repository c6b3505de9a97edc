// Decodes JSON text (RFC 8259) into a JsonValue, keeping member order.
#pragma once

#include "json_value.h"

#include <QByteArray>
#include <QString>

class JsonReader {
public:
    // Values nested deeper than this are not read.
    static constexpr int kMaxDepth = 1024;

    // Throws JsonError when the text is not one complete JSON document, or one nested deeper
    // than kMaxDepth (JsonError::Cause::TooDeep).
    static JsonValue parse(const QString &text);
    // The same for UTF-8 bytes, which must be valid UTF-8. Taking the bytes by value lets a
    // caller hand over a large body: the parser's padding is then added in place.
    static JsonValue parseUtf8(QByteArray utf8);
};
