// Sending a MoTeC log with the setup it was driven with.
#include "data_handler.h"

#include "general/debug_log.h"
#include "general/start_chain.h"
#include "general/webservice.h"
#include "logic/access_handler.h"
#include "logic/app_context.h"
#include "logic/lap_summary_json.h"
#include "logic/local_manager.h"
#include "logic/service_protocol.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkRequest>
#include <QPointer>
#include <cstdio>

namespace {

QHttpPart textPart(const QString &name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"") + name.toUtf8() + '"');
    part.setBody(value.toUtf8());
    return part;
}

// A file name as a quoted parameter: quotes, backslashes and line breaks percent-encoded.
QByteArray quotedFileName(const QString &name)
{
    QByteArray out;
    for (const char c : name.toUtf8()) {
        if (c == '"' || c == '\\' || c == '\r' || c == '\n')
            out += '%' + QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0');
        else
            out += c;
    }
    return '"' + out + '"';
}

void writeToConsole(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Sends the form and tells of the outcome: the service's reply (or "not Uploaded!") on the
// console, a log that the service took is marked as sent.
QCoro::Task<void> send(WebService service, QString url, QHttpMultiPart *form,
                       std::function<void(qint64, qint64)> onProgress, QString name,
                       QString setupId, QPointer<LocalManager> local,
                       std::function<void(const Result<QByteArray> &)> onFinished)
{
    const Result<QByteArray> result =
        co_await service.upload(std::move(url), form, std::move(onProgress));
    if (result.failure == Failure::Transport)
        dlog(QStringLiteral("upload of %1 failed: %2").arg(name, result.reason));
    writeToConsole(result.ok() ? result.value : QByteArray("not Uploaded!"));
    // The service's yes marks the log as uploaded at once.
    if (result.ok() && local)
        local->markSent(name, setupId);
    if (onFinished)
        onFinished(result);
}

} // namespace

QCoro::Task<void>
DataHandler::uploadMotecData(const Motec_log &log, const Setup &setup,
                             std::function<void(qint64, qint64)> onProgress,
                             std::function<void(const Result<QByteArray> &)> onFinished)
{
    const QString name = log.name;
    auto file = std::make_unique<QFile>(log.path.value_or(QString()));
    if (!file->open(QIODevice::ReadOnly)) {
        dlog(QStringLiteral("cannot upload %1: %2").arg(name, file->errorString()));
        if (onFinished)
            onFinished(Result<QByteArray>{.failure = Failure::File, .reason = file->errorString()});
        co_return;
    }

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=") + quotedFileName(name));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    // Streamed from disk in pieces as the body goes out; never read whole.
    filePart.setBodyDevice(file.get());
    file.release()->setParent(form);
    form->append(filePart);
    form->append(textPart(Protocol::Key::setup, setup.id));
    form->append(textPart(Protocol::Key::userId, QString::number(access_.userId())));
    // The log's lap figures travel with it, so that the setup's creator sees which run it
    // is; a log without figures goes without the part.
    if (const LapRead read = local_.lapSummaries().summaryOf(*log.path); read.summary)
        form->append(
            textPart(Protocol::Key::laps, QString::fromUtf8(LapSummaryJson::write(*read.summary))));
    form->append(textPart(Protocol::Key::token, access_.token().value_or(QString())));

    // Sent in a chain of its own: the operation returns once the request has started.
    WebService service(context_.gateway());
    const QPointer<LocalManager> local(&local_);
    startChain(send(service, access_.url(Protocol::kSaveMotec), form, std::move(onProgress), name,
                    setup.id, local, std::move(onFinished)),
               "DataHandler::uploadMotecData");
    co_return;
}
