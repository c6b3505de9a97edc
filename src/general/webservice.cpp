#include "webservice.h"

#include "debug_log.h"
#include "json_body.h"
#include "json_error.h"
#include "list_changes.h"

#include <QNetworkRequest>
#include <QUrl>
#include <qcoro/qcorofuture.h>
#include <type_traits>

namespace {

// The form field of the session token: it takes no part in a kept copy's key, so that a
// new session of the same user finds the copy.
const QString kTokenField = QStringLiteral("token");

// Bodies from this size on are decoded on the thread pool, so that a large list does not
// hold up the user interface meanwhile; a smaller one costs less than the hand-over.
constexpr qsizetype kDecodeApartFrom = 64 * 1024;

// The body decoded as JSON: the decoding started already when there is one (a reply asked
// ahead), else one of its own.
QCoro::Task<JsonBody::Decoded> decodeJson(QByteArray bytes, QByteArray contentType,
                                          QFuture<JsonBody::Decoded> started)
{
    if (started.isValid())
        co_return co_await started;
    if (bytes.size() < kDecodeApartFrom)
        co_return JsonBody::tryDecode(bytes, contentType);
    co_return co_await JsonBody::decodeLater(bytes, contentType);
}

// The decoded body as the JSON value a request of type T expects.
template <typename T> Result<T> resultOf(const JsonBody::Decoded &decoded)
{
    if (!decoded.ok)
        return Result<T>{.failure = Failure::Unreadable, .reason = decoded.error};
    const JsonValue &value = decoded.value;
    if constexpr (std::is_same_v<T, JsonArray>) {
        // Any other JSON value reads as an empty list.
        return Result<T>{.value = value.isArray() ? value.toArray() : JsonArray()};
    } else {
        if (!value.isObject())
            return Result<T>{.failure = Failure::Unreadable,
                             .reason = QStringLiteral("the reply is not a JSON object")};
        return Result<T>{.value = value.toObject()};
    }
}

// The kept reply decoded; with `sameValidator` only the one whose validator was sent (none
// when none was), not one that replaced it meanwhile. A copy that does not decode is no
// copy: it is removed.
template <typename T>
QCoro::Task<std::optional<Result<T>>> keptValue(KeptCopies copies, KeptKey key, bool sameValidator,
                                                std::optional<QByteArray> validator)
{
    const std::optional<KeptReply> kept = copies.read(key);
    if (!kept || (sameValidator && (!validator || kept->etag != *validator)))
        co_return std::nullopt;
    // A named value: g++ 12 destroys a braced temporary argument of a coroutine twice.
    const QFuture<JsonBody::Decoded> none;
    const JsonBody::Decoded decoded = co_await decodeJson(kept->body, kept->contentType, none);
    Result<T> value = resultOf<T>(decoded);
    if (value.ok())
        co_return value;
    dlog(QStringLiteral("the kept reply of %1 was ignored: %2")
             .arg(QUrl(key.url).path(), value.reason));
    copies.remove(key);
    co_return std::nullopt;
}

} // namespace

WebService::WebService(NetworkGateway &gateway) : gateway_(&gateway) {}

QCoro::Task<bool> WebService::checkOnline()
{
    // Not the gateway's offline view: a load gives the service a new chance, and the gateway
    // refuses (and logs) a request that it will not send.
    co_return true;
}

QString WebService::decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    return JsonBody::text(body, contentType);
}

JsonValue WebService::decodeJsonBody(QByteArray body, const QByteArray &contentType)
{
    return JsonBody::decode(std::move(body), contentType);
}

QNetworkRequest WebService::formRequest(const QString &url, const QByteArray &ifNoneMatch,
                                        bool takesChanges)
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Access-Control-Allow-Origin", "*");
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
    if (!ifNoneMatch.isEmpty())
        request.setRawHeader("If-None-Match", ifNoneMatch);
    if (takesChanges && !ifNoneMatch.isEmpty())
        request.setRawHeader("A-IM", ListChanges::kManipulation);
    return request;
}

std::optional<KeptKey> WebService::keptKey(const QString &url, const FormFields &fields,
                                           const KeepCopy &keep) const
{
    if (keep.owner.isEmpty() || !gateway_->keptCopies())
        return std::nullopt;
    FormFields keyFields;
    for (const auto &[name, value] : fields.fields())
        if (name != kTokenField)
            keyFields.set(name, value);
    return KeptKey{.url = url, .fields = keyFields.encoded(), .owner = keep.owner};
}

void WebService::askAhead(const QString &url, const FormFields &fields, const KeepCopy &keep,
                          bool isList)
{
    QByteArray validator;
    if (const auto key = keptKey(url, fields, keep))
        if (const auto head = gateway_->keptCopies()->read(*key, false))
            validator = head->etag;
    gateway_->askAhead(formRequest(url, validator, isList), fields.encoded());
}

QCoro::Task<Result<WebService::Body>> WebService::fetch(QString url, FormFields fields,
                                                        QByteArray ifNoneMatch, bool takesChanges)
{
    online = co_await checkOnline();
    if (!online)
        co_return Result<Body>{.failure = Failure::NotSent};

    takesChanges = takesChanges && !ifNoneMatch.isEmpty();
    const Exchange e =
        co_await gateway_->post(formRequest(url, ifNoneMatch, takesChanges), fields.encoded());
    switch (e.outcome) {
    case Exchange::Outcome::NotSent:
        co_return Result<Body>{.failure = Failure::NotSent, .reason = e.error};
    case Exchange::Outcome::Failed:
    case Exchange::Outcome::TooLarge:
        dlog(QStringLiteral("COULDNT DOWNLOAD %1, %2").arg(url, e.error));
        co_return Result<Body>{.failure = Failure::Transport, .reason = e.error};
    case Exchange::Outcome::Answered:
        break;
    }
    if (e.status == 304 && !ifNoneMatch.isEmpty())
        co_return Result<Body>{.value = Body{.etag = e.etag, .notModified = true}};
    if (e.status == 226 && takesChanges)
        co_return Result<Body>{.value = Body{.bytes = e.body,
                                             .contentType = e.contentType,
                                             .etag = e.etag,
                                             .changesOnly = true,
                                             .manipulation = e.instanceManipulation,
                                             .deltaBase = e.deltaBase}};
    if (e.status != 200)
        co_return Result<Body>{.failure = Failure::Status,
                               .reason = QStringLiteral("status %1").arg(e.status),
                               .status = e.status};
    co_return Result<Body>{
        .value =
            Body{.bytes = e.body, .contentType = e.contentType, .etag = e.etag, .json = e.json}};
}

std::optional<QByteArray> WebService::rebuiltList(const KeptCopies &copies, const KeptKey &key,
                                                  const QByteArray &validator, const Body &changes,
                                                  QString *why)
{
    // Changes are taken only as asked for: made as asked, from the list named.
    if (changes.manipulation.trimmed().toLower() != ListChanges::kManipulation ||
        changes.deltaBase != validator) {
        *why = QStringLiteral("they are not made as asked or from the list named");
        return std::nullopt;
    }
    const std::optional<KeptReply> kept = copies.read(key);
    if (!kept || kept->etag != validator) {
        *why = QStringLiteral("the list they change is no longer kept");
        return std::nullopt;
    }
    if (!JsonBody::isUtf8(kept->contentType) || !JsonBody::isUtf8(changes.contentType)) {
        *why = QStringLiteral("they or the kept list are not UTF-8");
        return std::nullopt;
    }
    return ListChanges::apply(kept->body, changes.bytes, why);
}

template <typename T>
QCoro::Task<Result<T>> WebService::request(QString url, FormFields fields, KeepCopy keep)
{
    const std::optional<KeptKey> keptAt = keptKey(url, fields, keep);
    if (!keptAt) {
        Result<Body> body = co_await fetch(std::move(url), std::move(fields));
        if (!body.ok())
            co_return Result<T>{
                .failure = body.failure, .reason = body.reason, .status = body.status};
        const JsonBody::Decoded decoded =
            co_await decodeJson(body.value.bytes, body.value.contentType, body.value.json);
        co_return resultOf<T>(decoded);
    }

    const KeptCopies copies = *gateway_->keptCopies(); // a folder: the gateway may change it
    const KeptKey &key = *keptAt;
    // Only the validator is read now: the body, which may be large, only when it serves.
    const std::optional<KeptReply> head = copies.read(key, false);
    // (Worked out apart: g++ 12 evaluates both arms of a ?: within a co_await's operand.)
    QByteArray validator;
    std::optional<QByteArray> sentValidator;
    if (head) {
        validator = head->etag;
        sentValidator = validator;
    }

    constexpr bool isList = std::is_same_v<T, JsonArray>;
    Result<Body> body = co_await fetch(url, fields, validator, isList);
    if (body.ok() && body.value.notModified) {
        std::optional<Result<T>> value = co_await keptValue<T>(copies, key, true, sentValidator);
        if (value) {
            value->source = ReplySource::Revalidated;
            co_return std::move(*value);
        }
        // Nothing usable to stand for the reply: ask once more, without a validator.
        body = co_await fetch(url, fields);
    }
    if (body.ok() && body.value.changesOnly) {
        QString why;
        if (auto rebuilt = rebuiltList(copies, key, validator, body.value, &why)) {
            body.value.bytes = std::move(*rebuilt);
            body.value.json = {}; // what was decoded ahead are the changes
        } else {
            dlog(QStringLiteral("the changes of %1 were not used: %2").arg(QUrl(url).path(), why));
            body = co_await fetch(url, fields);
        }
    }
    if (body.ok()) {
        const JsonBody::Decoded decoded =
            co_await decodeJson(body.value.bytes, body.value.contentType, body.value.json);
        Result<T> result = resultOf<T>(decoded);
        if (result.ok())
            copies.write(key, KeptReply{body.value.etag, body.value.contentType,
                                        std::move(body.value.bytes)});
        co_return result;
    }
    if (body.failure == Failure::Transport || body.failure == Failure::NotSent) {
        std::optional<Result<T>> value = co_await keptValue<T>(copies, key, false, sentValidator);
        if (value) {
            value->failure = body.failure;
            value->reason = body.reason;
            value->source = ReplySource::OfflineCopy;
            co_return std::move(*value);
        }
    }
    co_return Result<T>{.failure = body.failure, .reason = body.reason, .status = body.status};
}

QCoro::Task<Result<JsonArray>> WebService::requestList(QString url, FormFields fields,
                                                       KeepCopy keep)
{
    return request<JsonArray>(std::move(url), std::move(fields), std::move(keep));
}

QCoro::Task<Result<JsonObject>> WebService::requestObject(QString url, FormFields fields,
                                                          KeepCopy keep)
{
    return request<JsonObject>(std::move(url), std::move(fields), std::move(keep));
}

namespace {

// What an exchange of an upload or a download gave, for the caller.
Result<QByteArray> resultOf(const Exchange &e)
{
    Result<QByteArray> result{.source = e.source, .status = e.status};
    switch (e.outcome) {
    case Exchange::Outcome::NotSent:
        result.failure = Failure::NotSent;
        result.reason = e.error;
        break;
    case Exchange::Outcome::Failed:
        result.failure = Failure::Transport;
        result.reason = e.error;
        break;
    case Exchange::Outcome::TooLarge:
        // The service answered, with more than can be taken: asking again gives no better.
        result.failure = Failure::Unreadable;
        result.reason = e.error;
        break;
    case Exchange::Outcome::Answered:
        if (e.status != 200) {
            result.failure = Failure::Status;
            result.reason = QStringLiteral("status %1").arg(e.status);
        }
        break;
    }
    // A kept copy stands in for a failed exchange; a reply with another status is empty.
    if (result.ok() || e.source == ReplySource::OfflineCopy)
        result.value = e.body;
    return result;
}

} // namespace

QCoro::Task<Result<QByteArray>> WebService::upload(QString url, QHttpMultiPart *form,
                                                   std::function<void(qint64, qint64)> progress)
{
    // Named, not built within the co_await: g++ 12 can destroy such temporaries twice.
    QNetworkRequest request{QUrl(url)};
    const Exchange e = co_await gateway_->upload(request, form, std::move(progress));
    co_return resultOf(e);
}

QCoro::Task<Result<QByteArray>> WebService::download(QUrl url, qint64 maxBytes)
{
    const Exchange e = co_await gateway_->download(std::move(url), maxBytes);
    co_return resultOf(e);
}
