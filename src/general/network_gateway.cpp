#include "network_gateway.h"

#include "debug_log.h"

#include <QHash>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>
#include <utility>

namespace {

// Errors with which Qt reports a reply that did arrive, with a status other than 2xx.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code <= 299) || error == QNetworkReply::ProtocolInvalidOperationError ||
           (code >= 401 && code <= 499);
}

const char *methodOf(QNetworkAccessManager::Operation operation)
{
    switch (operation) {
    case QNetworkAccessManager::GetOperation:
        return "GET";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    default:
        return "OTHER";
    }
}

QString tooLargeText(qint64 maxBytes)
{
    if (maxBytes >= 1024 * 1024 && maxBytes % (1024 * 1024) == 0)
        return QStringLiteral("the reply is larger than the %1 MiB accepted")
            .arg(maxBytes / (1024 * 1024));
    return QStringLiteral("the reply is larger than the %1 bytes accepted").arg(maxBytes);
}

QString pastDeadlineText(std::chrono::milliseconds deadline)
{
    return deadline.count() % 1000 == 0
               ? QStringLiteral("no whole reply within %1 s").arg(deadline.count() / 1000)
               : QStringLiteral("no whole reply within %1 ms").arg(deadline.count());
}

// Why a reply that Qt gave as whole cannot be: shorter or longer than its Content-Length
// (kept by Qt only while the body is not compressed). Empty when nothing is wrong with it.
QString damageOf(QNetworkReply *reply, const Exchange &e)
{
    // "Not modified" and "no content" carry no body, whatever length they name.
    if (!e.answered() || e.status == 304 || e.status == 204)
        return {};
    bool sized = false;
    const qint64 length = reply->rawHeader("Content-Length").trimmed().toLongLong(&sized);
    if (sized && length != e.body.size())
        return QStringLiteral("%1 of the %2 bytes announced arrived")
            .arg(e.body.size())
            .arg(length);
    return {};
}

// Whether the reply has a JSON body to decode.
bool carriesJson(const Exchange &e)
{
    return e.answered() && e.status != 304 && e.status != 204 &&
           e.contentType.toLower().contains("json");
}

} // namespace

NetworkGateway::NetworkGateway(std::chrono::milliseconds transferTimeout, QObject *parent)
    : QObject(parent), manager_(nullptr), timeout_(transferTimeout)
{
    manager_ = newManager();
}

QNetworkAccessManager *NetworkGateway::newManager()
{
    auto *manager = new QNetworkAccessManager(this);
    // A redirect is answered like any status other than 200: a form is not sent on.
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return manager;
}

QNetworkAccessManager *NetworkGateway::leastBusyManager()
{
    if (aheadManagers_.isEmpty())
        for (int i = 0; i < kAheadManagers; ++i)
            aheadManagers_.append(newManager());
    QHash<const QNetworkAccessManager *, int> running;
    for (const Pending &p : std::as_const(pending_))
        if (p.reply && p.reply->isRunning())
            ++running[p.reply->manager()];
    QNetworkAccessManager *best = manager_;
    for (QNetworkAccessManager *m : std::as_const(aheadManagers_))
        if (running.value(m) < running.value(best))
            best = m;
    return best;
}

NetworkGateway::~NetworkGateway()
{
    close();
}

void NetworkGateway::setTransferTimeout(std::chrono::milliseconds timeout)
{
    timeout_ = timeout;
}

bool NetworkGateway::wouldSend() const
{
    return !closed_ && !(loads_ > 0 && loadFailed_);
}

QNetworkReply *NetworkGateway::track(QNetworkReply *reply, qint64 sent,
                                     std::chrono::milliseconds deadline)
{
    Pending pending{.reply = reply, .sent = sent};
    pending.clock.start();
    pending_.append(pending);
    // Parented to the reply: it goes with it.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, deadline] {
        if (!reply->isRunning())
            return;
        reply->setProperty("pastDeadline", pastDeadlineText(deadline));
        reply->abort();
    });
    timer->start(deadline);
    return reply;
}

void NetworkGateway::capReply(QNetworkReply *reply, qint64 maxBytes)
{
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, maxBytes](qint64 received, qint64) {
                if (received > maxBytes && !reply->property("tooLarge").isValid()) {
                    reply->setProperty("tooLarge", tooLargeText(maxBytes));
                    reply->abort();
                }
            });
}

Exchange NetworkGateway::notSent(const QNetworkRequest &request, const char *method)
{
    dlog(QStringLiteral("%1%2 %3 not sent: %4")
             .arg(QLatin1String(kLogPrefix), QLatin1String(method), request.url().path(),
                  closed_ ? QStringLiteral("closing") : QStringLiteral("offline")));
    Exchange e;
    e.outcome = Exchange::Outcome::NotSent;
    e.error = QStringLiteral("the service is offline");
    return e;
}

Exchange NetworkGateway::finish(QNetworkReply *reply)
{
    Exchange e = read(reply);
    settle(e);
    return e;
}

Exchange NetworkGateway::read(QNetworkReply *reply)
{
    qint64 sent = 0;
    qint64 elapsed = 0;
    for (qsizetype i = 0; i < pending_.size(); ++i)
        if (pending_[i].reply == reply) {
            sent = pending_[i].sent;
            elapsed = pending_[i].clock.elapsed();
            pending_.removeAt(i);
            break;
        }

    Exchange e;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    if (const QVariant tooLarge = reply->property("tooLarge"); tooLarge.isValid()) {
        e.outcome = Exchange::Outcome::TooLarge;
        e.error = tooLarge.toString();
    } else if (const QVariant past = reply->property("pastDeadline"); past.isValid()) {
        e.outcome = Exchange::Outcome::Failed;
        e.error = past.toString();
    } else if (error != QNetworkReply::NoError && !(status.isValid() && isHttpStatusError(error))) {
        e.outcome = Exchange::Outcome::Failed;
        e.error = reply->errorString();
    } else {
        e.outcome = Exchange::Outcome::Answered;
        e.status = status.toInt();
        e.body = reply->readAll();
        e.contentType = reply->rawHeader("Content-Type");
        e.etag = reply->rawHeader("ETag");
        e.instanceManipulation = reply->rawHeader("IM");
        e.deltaBase = reply->rawHeader("Delta-Base");
    }

    // Method, path, status, sizes and time: never the query, a header or a field's value.
    const QString outcome =
        e.answered() ? QString::number(e.status) : QStringLiteral("failed (%1)").arg(e.error);
    dlog(QStringLiteral("%1%2 %3 %4, %5 B out, %6 B in, %7 ms")
             .arg(QLatin1String(kLogPrefix), QLatin1String(methodOf(reply->operation())),
                  reply->url().path(), outcome)
             .arg(sent)
             .arg(e.body.size())
             .arg(elapsed));
    // The reply is still inside its own "finished" signal: never delete it here.
    reply->deleteLater();
    return e;
}

void NetworkGateway::settle(const Exchange &e)
{
    if (!closed_) {
        if (e.outcome == Exchange::Outcome::Failed) {
            if (loads_ > 0 && !loadFailed_) {
                loadFailed_ = true;
                dlog(QStringLiteral("%1the service cannot be reached; this load asks it nothing "
                                    "more")
                         .arg(QLatin1String(kLogPrefix)));
                // What was asked ahead is not waited for either: left running, each would
                // wait out its own time-out and free its connection for the next one queued.
                dropAhead();
            }
            setOffline(true);
        } else if (e.answered()) {
            setOffline(false);
        }
    }
}

QByteArray NetworkGateway::aheadKey(const QNetworkRequest &request, const QByteArray &body)
{
    return request.url().toEncoded() + '\n' + request.rawHeader("If-None-Match") + '\n' +
           request.rawHeader("A-IM") + '\n' + body;
}

void NetworkGateway::askAhead(QNetworkRequest request, const QByteArray &body)
{
    if (!askingAhead_ || loads_ == 0 || !wouldSend())
        return;
    QByteArray key = aheadKey(request, body);
    for (const auto &earlier : std::as_const(ahead_))
        if (earlier->key == key)
            return; // asked already, not taken yet
    openConnections(request.url());
    auto asked = std::make_shared<AskedAhead>();
    asked->key = std::move(key);
    request.setTransferTimeout(int(timeout_.count()));
    QNetworkReply *reply = track(leastBusyManager()->post(request, body), body.size(), deadline_);
    capReply(reply, maxReplyBytes_);
    asked->reply = reply;
    // Connected before anyone awaits the reply: the outcome is there when they resume.
    connect(reply, &QNetworkReply::finished, this, [this, asked, reply] {
        if (asked->outcome)
            return;
        Exchange e = read(reply);
        if (const QString damage = damageOf(reply, e); !damage.isEmpty()) {
            // Taken as a failure in transport: the request is sent again in its turn.
            dlog(QStringLiteral("%1POST %2 damaged: %3")
                     .arg(QLatin1String(kLogPrefix), reply->url().path(), damage));
            e = Exchange{};
            e.outcome = Exchange::Outcome::Failed;
            e.error = damage;
        } else if (carriesJson(e)) {
            // Decoded on the thread pool while the load goes on; a body that does not decode
            // (cut short, a neighbour's bytes) is found damaged when the load takes it.
            e.json = JsonBody::decodeLater(e.body, e.contentType);
        }
        asked->outcome = std::move(e);
    });
    ahead_.append(asked);
}

void NetworkGateway::openConnections(const QUrl &url)
{
    if (connectionsOpened_)
        return;
    connectionsOpened_ = true;
    leastBusyManager(); // makes the managers
    const bool encrypted = url.scheme() == QLatin1String("https");
    const quint16 port = quint16(url.port(encrypted ? 443 : 80));
    QList<QNetworkAccessManager *> managers{manager_};
    managers += aheadManagers_;
    // Qt keeps up to six connections per manager and host; each call opens one that is not
    // open yet.
    for (QNetworkAccessManager *m : std::as_const(managers))
        for (int i = 0; i < kConnectionsPerManager; ++i) {
            if (encrypted)
                m->connectToHostEncrypted(url.host(), port);
            else
                m->connectToHost(url.host(), port);
        }
}

std::shared_ptr<NetworkGateway::AskedAhead> NetworkGateway::takeAhead(const QByteArray &key)
{
    for (qsizetype i = 0; i < ahead_.size(); ++i)
        if (ahead_[i]->key == key)
            return ahead_.takeAt(i);
    return nullptr;
}

void NetworkGateway::dropAhead()
{
    const auto dropped = std::exchange(ahead_, {});
    for (const auto &asked : dropped)
        if (asked->reply && asked->reply->isRunning())
            asked->reply->abort();
}

void NetworkGateway::setOffline(bool offline)
{
    if (offline_ == offline)
        return;
    offline_ = offline;
    emit offlineChanged(offline);
}

QCoro::Task<Exchange> NetworkGateway::post(QNetworkRequest request, QByteArray body)
{
    if (!wouldSend())
        co_return notSent(request, "POST");
    if (const auto asked = takeAhead(aheadKey(request, body))) {
        // Resumed within the reply's "finished", after the slot that kept its outcome.
        if (!asked->outcome && asked->reply)
            co_await asked->reply.data();
        if (!asked->outcome && asked->reply)
            asked->outcome = read(asked->reply.data());
        Exchange e;
        if (asked->outcome) {
            e = std::move(*asked->outcome);
        } else {
            e.outcome = Exchange::Outcome::Failed;
            e.error = QStringLiteral("the request was abandoned");
        }
        if (e.json.isValid()) {
            const QFuture<JsonBody::Decoded> json = e.json;
            const JsonBody::Decoded decoded = co_await json;
            if (!decoded.ok) {
                // Taken as a failure in transport: the request is sent again below.
                dlog(QStringLiteral("%1POST %2 damaged: the JSON body does not read: %3")
                         .arg(QLatin1String(kLogPrefix), request.url().path(), decoded.error));
                e = Exchange{};
                e.outcome = Exchange::Outcome::Failed;
                e.error = decoded.error;
            }
        }
        if (e.outcome != Exchange::Outcome::Failed) {
            // Counted now, in the load's order, as if it had just been sent and answered.
            settle(e);
            co_return e;
        }
        // Failed in transport, perhaps only with another request on its connection: in its
        // turn it is sent again, as a load of one request after the other would have.
        if (!wouldSend())
            co_return notSent(request, "POST");
    }
    request.setTransferTimeout(int(timeout_.count()));
    const qint64 size = body.size();
    QNetworkReply *reply = track(manager_->post(request, body), size, deadline_);
    capReply(reply, maxReplyBytes_);
    co_await reply;
    co_return finish(reply);
}

QCoro::Task<Exchange> NetworkGateway::upload(QNetworkRequest request, QHttpMultiPart *form,
                                             std::function<void(qint64, qint64)> progress)
{
    if (!wouldSend()) {
        delete form;
        co_return notSent(request, "POST");
    }
    request.setTransferTimeout(int(timeout_.count()));
    QNetworkReply *reply = track(manager_->post(request, form), 0, kUploadDeadline);
    capReply(reply, maxReplyBytes_);
    form->setParent(reply);
    connect(reply, &QNetworkReply::uploadProgress, this,
            [this, reply, progress = std::move(progress)](qint64 sent, qint64 total) {
                for (Pending &p : pending_)
                    if (p.reply == reply)
                        p.sent = std::max(p.sent, sent);
                // Qt closes an upload with a report of 0 of 0 bytes; that one is not progress.
                if (progress && total > 0)
                    progress(sent, total);
            });
    co_await reply;
    co_return finish(reply);
}

QCoro::Task<Exchange> NetworkGateway::download(QUrl url, qint64 maxBytes)
{
    QNetworkRequest request(url);
    const KeptKey key = pictureKey(url);
    const std::optional<KeptReply> kept = kept_ ? kept_->read(key) : std::nullopt;
    if (!wouldSend()) {
        Exchange e = notSent(request, "GET");
        if (kept) {
            e.body = kept->body;
            e.contentType = kept->contentType;
            e.source = ReplySource::OfflineCopy;
        }
        co_return e;
    }
    if (kept && !kept->etag.isEmpty())
        request.setRawHeader("If-None-Match", kept->etag);
    request.setTransferTimeout(int(timeout_.count()));
    QNetworkReply *reply = track(manager_->get(request), 0, deadline_);
    capReply(reply, maxBytes);
    const QPointer<NetworkGateway> self(this);
    co_await reply;
    Exchange e = finish(reply);
    if (kept && e.answered() && e.status == 304) {
        e.status = 200;
        e.body = kept->body;
        e.contentType = kept->contentType;
        e.source = ReplySource::Revalidated;
    } else if (e.ok()) {
        if (self && kept_)
            kept_->write(key, KeptReply{e.etag, e.contentType, e.body});
    } else if (kept && (e.outcome == Exchange::Outcome::Failed ||
                        e.outcome == Exchange::Outcome::NotSent)) {
        e.body = kept->body;
        e.contentType = kept->contentType;
        e.source = ReplySource::OfflineCopy;
    }
    co_return e;
}

KeptKey NetworkGateway::pictureKey(const QUrl &url)
{
    // Pictures are the same for every user.
    return KeptKey{.url = url.toString(QUrl::FullyEncoded), .fields = {}, .owner = {}};
}

std::optional<QByteArray> NetworkGateway::keptPicture(const QUrl &url) const
{
    if (!kept_)
        return std::nullopt;
    std::optional<KeptReply> kept = kept_->read(pictureKey(url));
    if (!kept)
        return std::nullopt;
    return std::move(kept->body);
}

void NetworkGateway::keepCopiesIn(const QString &folder)
{
    if (folder.isEmpty())
        kept_.reset();
    else if (!kept_ || kept_->folder() != folder)
        kept_ = std::make_unique<KeptCopies>(folder);
}

NetworkGateway::Load::Load(NetworkGateway &gateway) : gateway_(&gateway)
{
    // A new load gives the service a new chance, unless the user chose to work offline
    // before it began.
    if (gateway.loads_++ == 0)
        gateway.loadFailed_ = std::exchange(gateway.offlineChosen_, false);
}

NetworkGateway::Load::~Load()
{
    if (gateway_ && --gateway_->loads_ == 0) {
        gateway_->dropAhead();
        gateway_->connectionsOpened_ = false;
    }
}

void NetworkGateway::abortAll()
{
    // Aborting finishes a reply at once, and whoever waited on it resumes right here; a
    // copy, since they may start (or be refused) further requests.
    QList<QPointer<QNetworkReply>> running;
    for (const Pending &p : pending_)
        running.append(p.reply);
    for (const auto &reply : running)
        if (reply && reply->isRunning())
            reply->abort();
}

void NetworkGateway::workOffline()
{
    dlog(QStringLiteral("%1working offline").arg(QLatin1String(kLogPrefix)));
    if (loads_ > 0)
        loadFailed_ = true;
    else
        offlineChosen_ = true; // for the load that is about to begin
    setOffline(true);
    abortAll();
}

void NetworkGateway::close()
{
    if (closed_)
        return;
    closed_ = true;
    abortAll();
}
