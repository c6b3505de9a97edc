// A reply's body read as text or as JSON in the charset its content type names
// (ISO-8859-1 when it names none or an unknown one), on the calling thread or on the
// thread pool. A UTF-8 body is parsed as it arrived, without the round trip through a
// QString.
#pragma once

#include "json_value.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

class JsonBody {
public:
    // What decoding a body gave: the value, or why it is not JSON (`ok` false).
    struct Decoded {
        JsonValue value;
        bool ok = false;
        QString error;
    };

    // The body as text. Throws JsonError when it is not valid text in its charset.
    static QString text(const QByteArray &body, const QByteArray &contentType);
    // The body as JSON. Throws JsonError as text() does, then as JsonReader does.
    static JsonValue decode(QByteArray body, const QByteArray &contentType);
    // decode() without exceptions.
    static Decoded tryDecode(QByteArray body, const QByteArray &contentType);
    // tryDecode() on the global thread pool: the caller's thread stays free meanwhile.
    static QFuture<Decoded> decodeLater(QByteArray body, QByteArray contentType);
    // Whether the charset that `contentType` names reads as UTF-8.
    static bool isUtf8(const QByteArray &contentType);
};
