// The client for the online service: one form POST per request through the program's
// network gateway, the reply decoded as a JSON list or object; the multipart upload of a
// file with its progress; the download of a picture. Every request is a coroutine that
// never throws: it gives a Result, the value or why there is none.
//
// The request* forms can keep their last good reply on disk (KeepCopy, with the gateway's
// kept copies): the next request then asks with the copy's validator (If-None-Match), and
// "not modified" gives the kept reply (ReplySource::Revalidated). While the service cannot
// be reached, the failure stays as it is and the kept reply stands in as the value
// (ReplySource::OfflineCopy). A reply with a status other than 200 never uses the copy.
// A kept list is asked for with "A-IM: tuneshelf-keys" as well: a service that answers
// with the changes since the kept list ("226 IM Used") has the list rebuilt from the copy
// (ListChanges); when that does not add up, the list is asked for once more, whole.
#pragma once

#include "form_fields.h"
#include "json_body.h"
#include "json_value.h"
#include "kept_copies.h"
#include "network_gateway.h"
#include "result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class WebService {
public:
    explicit WebService(NetworkGateway &gateway);

    // The answer of checkOnline for this request.
    bool online = false;

    // Whether a request may be sent: always yes, without any traffic. Whether the service
    // is asked is the gateway's decision (offline for a load, closing), which every request
    // meets in the gateway.
    QCoro::Task<bool> checkOnline();

    // Form posts: POSTs the fields to `url` and decodes the reply as JSON: the list (any
    // other JSON value reads as an empty list), or the object. Never throws: a failure
    // gives an empty value and why (for a transport failure, one debug-log line
    // "COULDNT DOWNLOAD {url}, {error}"); a status other than exactly 200 is a failure.
    QCoro::Task<Result<JsonArray>> requestList(QString url, FormFields fields, KeepCopy keep = {});
    QCoro::Task<Result<JsonObject>> requestObject(QString url, FormFields fields,
                                                  KeepCopy keep = {});
    // A multipart POST to `url` (the request takes `form`), reporting the bytes of the body
    // sent so far and its total as it goes out. The reply's body when the status is 200.
    QCoro::Task<Result<QByteArray>> upload(QString url, QHttpMultiPart *form,
                                           std::function<void(qint64, qint64)> progress = {});
    // GETs `url` (a picture) when it is at most `maxBytes` long. While the service cannot be
    // reached, a picture kept from an earlier run stands in (ReplySource::OfflineCopy).
    // For both, a reply larger than accepted is Unreadable: the service did answer.
    QCoro::Task<Result<QByteArray>> download(QUrl url, qint64 maxBytes);

    // Sends the request that requestList (`isList`) or requestObject would send for these
    // arguments ahead of its turn (NetworkGateway::askAhead): the later request takes its
    // reply.
    void askAhead(const QString &url, const FormFields &fields, const KeepCopy &keep = {},
                  bool isList = false);

    // The body as text in the charset that `contentType` names (ISO-8859-1 by default).
    // Throws JsonError when the body is not valid text in that charset.
    static QString decodeBody(const QByteArray &body, const QByteArray &contentType);
    // The body decoded as JSON, with the same errors as decodeBody and then JsonReader.
    // A UTF-8 body is parsed as it arrived, without the round trip through a QString.
    static JsonValue decodeJsonBody(QByteArray body, const QByteArray &contentType);

private:
    struct Body {
        QByteArray bytes;
        QByteArray contentType;
        QByteArray etag;
        bool notModified = false; // 304 to the validator sent: `bytes` is empty
        // 226 to the validator sent: `bytes` are the changes since the list it names (see
        // ListChanges)
        bool changesOnly = false;
        QByteArray manipulation; // with changesOnly: the reply's IM and Delta-Base
        QByteArray deltaBase;
        // A reply asked ahead: its body's decoding, started when it arrived.
        QFuture<JsonBody::Decoded> json;
    };
    // The reply's body and content type when the status is exactly 200 (or 304 when
    // `ifNoneMatch` was sent, or 226 when `takesChanges` too), else why not. With
    // `takesChanges` and a validator the request says that it takes a list's changes alone.
    QCoro::Task<Result<Body>> fetch(QString url, FormFields fields, QByteArray ifNoneMatch = {},
                                    bool takesChanges = false);
    // The list that `changes` make of the kept copy whose validator was sent; nothing, with
    // why, when they do not add up.
    static std::optional<QByteArray> rebuiltList(const KeptCopies &copies, const KeptKey &key,
                                                 const QByteArray &validator, const Body &changes,
                                                 QString *why);
    // The form post of a request, with the validator when there is one; with `takesChanges`
    // and a validator it says that it takes a list's changes alone.
    static QNetworkRequest formRequest(const QString &url, const QByteArray &ifNoneMatch,
                                       bool takesChanges);
    // Where a request's last good reply is kept; nothing when it is not kept.
    std::optional<KeptKey> keptKey(const QString &url, const FormFields &fields,
                                   const KeepCopy &keep) const;
    // The reply decoded as JSON when it is one.
    template <typename T>
    QCoro::Task<Result<T>> request(QString url, FormFields fields, KeepCopy keep);

    NetworkGateway *gateway_;
};
