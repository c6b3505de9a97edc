#include "webservice.h"

#include "debug_log.h"
#include "json_error.h"
#include "json_reader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>
#include <memory>
#include <qcoro/qcoronetworkreply.h>
#include <simdjson.h>

namespace {

const QString kEmptyReply = QStringLiteral("{}");

// The "charset" parameter of a content-type header, or nothing.
QByteArray charsetOf(const QByteArray &contentType)
{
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

// Releases a QObject with deleteLater: a coroutine resumes synchronously from a reply's
// "finished" signal, and the reply (or its manager) must outlive that signal.
struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};
template <typename T> using LaterPtr = std::unique_ptr<T, LaterDeleter>;

// Errors with which Qt reports a reply that did arrive, with a status other than 2xx.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code <= 299) || error == QNetworkReply::ProtocolInvalidOperationError ||
           (code >= 401 && code <= 499);
}

} // namespace

WebService::WebService(std::chrono::milliseconds transferTimeout)
    : transferTimeout_(transferTimeout)
{
}

QCoro::Task<bool> WebService::checkOnline()
{
    co_return true;
}

QString WebService::decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    QStringDecoder decoder(encodingOf(charset), QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw notValidText(charset);
    return text;
}

JsonValue WebService::decodeJsonBody(QByteArray body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (encodingOf(charset) != QStringConverter::Utf8)
        return JsonReader::parse(decodeBody(body, contentType));
    if (!simdjson::validate_utf8(body.constData(), size_t(body.size())))
        throw notValidText(charset);
    // The decoder drops a leading byte order mark; so does this path.
    if (body.startsWith(kUtf8Bom))
        body.remove(0, qsizetype(sizeof kUtf8Bom - 1));
    return JsonReader::parseUtf8(std::move(body));
}

QCoro::Task<std::optional<WebService::Body>> WebService::fetch(QString url, FormFields fields)
{
    online = co_await checkOnline();
    if (!online)
        co_return std::nullopt;

    LaterPtr<QNetworkAccessManager> manager(new QNetworkAccessManager);
    manager->setTransferTimeout(int(transferTimeout_.count()));
    // A redirect is answered like any status other than 200: the form is not sent on.
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Access-Control-Allow-Origin", "*");
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
    LaterPtr<QNetworkReply> reply(manager->post(request, fields.encoded()));
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    if (error != QNetworkReply::NoError && !(status.isValid() && isHttpStatusError(error))) {
        dlog(QStringLiteral("COULDNT DOWNLOAD %1, %2").arg(url, reply->errorString()));
        co_return std::nullopt; // as an empty body with status 404
    }
    if (status.toInt() != 200)
        co_return std::nullopt;
    co_return Body{reply->readAll(), reply->rawHeader("Content-Type")};
}

QCoro::Task<QString> WebService::getURLString(QString url, FormFields fields)
{
    const std::optional<Body> body = co_await fetch(std::move(url), std::move(fields));
    co_return body ? decodeBody(body->bytes, body->contentType) : kEmptyReply;
}

QCoro::Task<JsonArray> WebService::getURLJSONList(QString url, FormFields fields)
{
    std::optional<Body> body = co_await fetch(std::move(url), std::move(fields));
    if (!body)
        co_return JsonArray();
    const JsonValue value = decodeJsonBody(std::move(body->bytes), body->contentType);
    co_return value.isArray() ? value.toArray() : JsonArray();
}

QCoro::Task<JsonObject> WebService::getURLJSONPOST(QString url, FormFields fields)
{
    std::optional<Body> body = co_await fetch(std::move(url), std::move(fields));
    if (!body)
        co_return JsonObject();
    const JsonValue value = decodeJsonBody(std::move(body->bytes), body->contentType);
    if (!value.isObject())
        throw JsonError(QStringLiteral("the reply is not a JSON object"));
    co_return value.toObject();
}
