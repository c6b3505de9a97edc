/*
 * Turns a reply's bytes into text or a JsonValue, starting from the charset in the content type.
 * decode() sends UTF-8 bytes straight to the parser and takes other charsets through text().
 * tryDecode() wraps decode() and turns a JsonError into a message, and decodeLater() runs
 * tryDecode() on a pool thread, so that no JsonError has to cross threads.
 */
#include "json_body.h"

#include "json_error.h"
#include "json_reader.h"

#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <simdjson.h>

namespace {

// The "charset" parameter of a content-type header, or nothing.
QByteArray charsetOf(const QByteArray &contentType)
{
    // Part 0 is the media type, so the search starts at 1. `application/json; Charset="utf-8"`
    // gives utf-8: the parameter's name matches in any case and the quotes are taken off. The
    // first charset parameter wins.
    const auto parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const auto eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// The encoding that a charset names; ISO-8859-1 when it names none or an unknown one.
QStringConverter::Encoding encodingOf(const QByteArray &charset)
{
    std::optional<QStringConverter::Encoding> encoding;
    if (!charset.isEmpty())
        encoding = QStringConverter::encodingForName(charset.constData());
    return encoding.value_or(QStringConverter::Latin1);
}

JsonError notValidText(const QByteArray &charset)
{
    return JsonError(QStringLiteral("the reply is not valid %1 text")
                         .arg(QString::fromLatin1(charset.isEmpty() ? "ISO-8859-1" : charset)));
}

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

} // namespace

QString JsonBody::text(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    // Stateless because the body is decoded whole in one call; no half-read character is kept for
    // a next one.
    QStringDecoder decoder(encodingOf(charset), QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw notValidText(charset);
    return text;
}

JsonValue JsonBody::decode(QByteArray body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (encodingOf(charset) != QStringConverter::Utf8)
        return JsonReader::parse(text(body, contentType));
    // parseUtf8() requires valid UTF-8, so the bytes are checked first; bad ones give the same
    // error as text() does.
    if (!simdjson::validate_utf8(body.constData(), size_t(body.size())))
        throw notValidText(charset);
    // The decoder drops a leading byte order mark; so does this path.
    if (body.startsWith(kUtf8Bom))
        body.remove(0, qsizetype(sizeof kUtf8Bom - 1));
    return JsonReader::parseUtf8(std::move(body));
}

JsonBody::Decoded JsonBody::tryDecode(QByteArray body, const QByteArray &contentType)
{
    try {
        return Decoded{.value = decode(std::move(body), contentType), .ok = true, .error = {}};
    } catch (const JsonError &e) {
        // Only JsonError becomes a result; another exception, such as std::bad_alloc, passes on to
        // the caller.
        return Decoded{.value = {}, .ok = false, .error = e.message()};
    }
}

QFuture<JsonBody::Decoded> JsonBody::decodeLater(QByteArray body, QByteArray contentType)
{
    // The lambda owns both arrays, so the caller's own may go before the work starts.
    return QtConcurrent::run([body = std::move(body), contentType = std::move(contentType)] {
        return tryDecode(body, contentType);
    });
}

bool JsonBody::isUtf8(const QByteArray &contentType)
{
    return encodingOf(charsetOf(contentType)) == QStringConverter::Utf8;
}
