// The client for the online service: one form POST per request through the program's
// network gateway, the reply as text, as a JSON list or as a JSON object. A failed exchange
// is never an error for the caller: it gives the text "{}" (and, for a transport failure,
// one debug-log line). The request* forms never throw: they say why a reply is missing.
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
#include "network_gateway.h"
#include "service_result.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class WebService {
public:
    explicit WebService(NetworkGateway &gateway);

    // The answer of checkOnline for this request.
    bool online = false;

    // Whether a request may be sent: always yes, without any traffic.
    QCoro::Task<bool> checkOnline();

    // POSTs the fields to `url`. The body decoded in the reply's charset (ISO-8859-1 when it
    // names none or an unknown one) when the status is exactly 200, else "{}". Throws
    // JsonError when the body is not valid text in its charset.
    QCoro::Task<QString> getURLString(QString url, FormFields fields);
    // The reply decoded as JSON: the list, or an empty list when it is another value.
    // Throws JsonError when the reply is not JSON.
    QCoro::Task<JsonArray> getURLJSONList(QString url, FormFields fields);
    // The reply decoded as JSON. Throws JsonError when it is not JSON or not an object.
    QCoro::Task<JsonObject> getURLJSONPOST(QString url, FormFields fields);

    // The same requests without exceptions: the value, or why there is none (an empty
    // value with it).
    QCoro::Task<ServiceResult<JsonArray>> requestList(QString url, FormFields fields,
                                                      KeepCopy keep = {});
    QCoro::Task<ServiceResult<JsonObject>> requestObject(QString url, FormFields fields,
                                                         KeepCopy keep = {});

    // Sends the request that requestList (`isList`) or requestObject would send for these
    // arguments ahead of its turn (NetworkGateway::askAhead): the later request takes its
    // reply.
    void askAhead(const QString &url, const FormFields &fields, const KeepCopy &keep = {},
                  bool isList = false);

    // The body as text in the charset that `contentType` names (ISO-8859-1 by default).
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
    QCoro::Task<ServiceResult<Body>> fetch(QString url, FormFields fields,
                                           QByteArray ifNoneMatch = {}, bool takesChanges = false);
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
    QCoro::Task<ServiceResult<T>> request(QString url, FormFields fields, KeepCopy keep);

    NetworkGateway *gateway_;
};
