// Decodes JSON text (RFC 8259) into a JsonValue, keeping member order.
#pragma once

#include "json_value.h"

#include <QByteArray>
#include <QString>

class JsonReader {
public:
    // Throws JsonError when the text is not one complete JSON document.
    static JsonValue parse(const QString &text);
    static JsonValue parseUtf8(const QByteArray &utf8);
};
