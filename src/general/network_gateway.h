// The program's one door to the network. Every exchange with the online service goes
// through it: the form posts of WebService, the multipart upload of a MoTeC log and the
// downloads of pictures. It holds the one QNetworkAccessManager (inactivity time-out,
// manual redirects, connections kept open and reused), writes one request-log line per
// exchange, and keeps the program's view of whether the service can be reached.
//
// Besides the inactivity time-out, every exchange has a whole deadline: a reply that keeps
// trickling in fails as timed out once it passes, like a silent service. A form's reply
// larger than maxReplyBytes() is abandoned (TooLarge) and logged as such.
//
// Pictures are kept on disk with their validators (see KeptCopies) once a folder is set:
// a picture is asked for again with If-None-Match, and "not modified" gives the kept one.
//
// Offline: a transport failure (refused, unreachable, timed out, cut off) marks the
// service offline until an exchange gets a reply again. Within a load (see Load), once
// one exchange has failed that way the rest of the load asks the service nothing more:
// those requests end at once as not sent. Requests outside a load are always sent.
//
// Asking ahead: within a load, a form post whose inputs are known early can be sent at
// once (askAhead), many side by side: over the connections of the main manager and of a
// few more (a manager keeps at most six connections to one host). The same request asked
// ahead twice is sent once. The load's own post() of the same request (address, validator
// and body) later takes that reply instead of sending it again, and only then does its
// outcome count (offline, the load's failure): the load behaves as if its requests had gone
// out one after the other, in the order it takes them. A reply asked ahead that failed in
// transport, or came shorter than its Content-Length, or with a JSON body that does not
// decode, is sent again in its turn. A JSON body is decoded on the thread pool as soon as
// it arrives; the request that takes the reply takes that decoding too. Replies nobody took are
// dropped when the outermost load ends.
#pragma once

#include "json_body.h"
#include "kept_copies.h"
#include "result.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

// What one exchange gave: a reply (with its status), or why there is none.
struct Exchange {
    enum class Outcome {
        Answered, // a reply arrived; see status
        NotSent,  // the service was not asked (offline for this load, or shutting down)
        Failed,   // transport failure: refused, unreachable, timed out, cut off, not HTTP
        TooLarge, // the reply grew past the size the caller accepts; abandoned
    };
    Outcome outcome = Outcome::NotSent;
    int status = 0; // the HTTP status when answered
    QByteArray body;
    QByteArray contentType;
    QByteArray etag; // the reply's validator, when it carried one
    // For "226 IM Used": how the body was made from the list named by `deltaBase`.
    QByteArray instanceManipulation;
    QByteArray deltaBase;
    QString error; // the failure's text, as Qt words it
    // Downloads only: Revalidated, a "not modified" answer gave the kept picture (status
    // 200 then); OfflineCopy, the exchange failed and `body` is the kept picture.
    ReplySource source = ReplySource::Service;
    // A JSON reply asked ahead: its body decoding on the thread pool since it arrived.
    QFuture<JsonBody::Decoded> json;

    bool answered() const { return outcome == Outcome::Answered; }
    bool ok() const { return answered() && status == 200; }
};

class NetworkGateway : public QObject {
    Q_OBJECT
public:
    // Without any traffic for this long an exchange counts as failed.
    static constexpr std::chrono::milliseconds kDefaultTransferTimeout{30000};
    // A form post or a picture must be whole within this long: the compressed marketplace of
    // 2,000 shared setups (about 2 MiB) at 16 KiB/s.
    static constexpr std::chrono::milliseconds kDefaultExchangeDeadline{120000};
    // An upload (a MoTeC log of up to 64 MiB with its setup) must be whole within this long:
    // 64 MiB at about 56 KiB/s.
    static constexpr std::chrono::milliseconds kUploadDeadline{20 * 60 * 1000};
    // The largest reply to a form accepted: about ten times the marketplace of 2,000 shared
    // setups (10 MiB), decompressed.
    static constexpr qint64 kDefaultMaxReplyBytes = 128 * 1024 * 1024;
    // Managers that asked-ahead posts may go through besides the main one, and the
    // connections that Qt keeps to one host per manager: at most this many connections to
    // the service are open at once.
    static constexpr int kAheadManagers = 3;
    static constexpr int kConnectionsPerManager = 6;
    static constexpr int kMostConnections = (kAheadManagers + 1) * kConnectionsPerManager;
    // The prefix of the request log's lines.
    static constexpr char kLogPrefix[] = "[http] ";

    explicit NetworkGateway(std::chrono::milliseconds transferTimeout = kDefaultTransferTimeout,
                            QObject *parent = nullptr);
    ~NetworkGateway() override;

    void setTransferTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds transferTimeout() const { return timeout_; }
    // The whole deadline of a form post or a download (uploads have kUploadDeadline).
    void setExchangeDeadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }
    std::chrono::milliseconds exchangeDeadline() const { return deadline_; }
    void setMaxReplyBytes(qint64 bytes) { maxReplyBytes_ = bytes; }
    qint64 maxReplyBytes() const { return maxReplyBytes_; }

    // POSTs `body` with `request`'s headers. Never throws; the reply is released with
    // deleteLater once read.
    QCoro::Task<Exchange> post(QNetworkRequest request, QByteArray body);
    // POSTs a multipart `form` (the reply takes it); `progress` hears the bytes of the body
    // sent so far and its total size as it goes out. Never throws.
    QCoro::Task<Exchange> upload(QNetworkRequest request, QHttpMultiPart *form,
                                 std::function<void(qint64, qint64)> progress = {});
    // GETs `url` (a picture); replies larger than `maxBytes` are abandoned (TooLarge). With
    // kept copies, a picture kept earlier is asked for with its validator (see
    // Exchange::source). Never throws.
    QCoro::Task<Exchange> download(QUrl url, qint64 maxBytes);

    // Where the last good replies are kept (empty: nowhere, nothing is kept).
    void keepCopiesIn(const QString &folder);
    // The kept replies; null when none are kept.
    const KeptCopies *keptCopies() const { return kept_.get(); }
    // The picture kept for `url` (see download), read from disk without asking; nothing
    // when none is kept.
    std::optional<QByteArray> keptPicture(const QUrl &url) const;

    // Sends the form post now when a load is running and asking ahead is on (see above).
    void askAhead(QNetworkRequest request, const QByteArray &body);
    // On by default; off, every post waits for its turn (the sequential load).
    void setAskingAhead(bool on) { askingAhead_ = on; }
    bool askingAhead() const { return askingAhead_; }

    // Whether the last exchange that ended failed in transport (no reply since).
    bool offline() const { return offline_; }
    // Whether a request made now would be sent.
    bool wouldSend() const;

    // A load: a chain of requests that stops asking the service once one of them failed in
    // transport. Loads may nest and overlap; the outermost one starting gives the service
    // a new chance. Destroyed with the chain's coroutine frame.
    class Load {
    public:
        explicit Load(NetworkGateway &gateway);
        ~Load();
        Load(const Load &) = delete;
        Load &operator=(const Load &) = delete;

    private:
        QPointer<NetworkGateway> gateway_;
    };

    // The user chose to work offline: the service counts as unreachable, the running loads
    // (or, between loads, the next one) ask it nothing more and the exchanges under way are
    // abandoned.
    void workOffline();
    // Abandons every exchange under way and sends nothing from now on (the program ends).
    void close();

    QNetworkAccessManager &manager() { return *manager_; }

signals:
    // The service became unreachable, or answered again.
    void offlineChanged(bool offline);

private:
    struct Pending {
        QPointer<QNetworkReply> reply;
        QElapsedTimer clock;
        qint64 sent = 0;
    };
    // A post sent ahead of its turn, and its outcome once it has one.
    struct AskedAhead {
        QByteArray key;
        QPointer<QNetworkReply> reply;
        std::optional<Exchange> outcome;
    };
    // Follows the reply until it ends, and ends it once `deadline` has passed.
    QNetworkReply *track(QNetworkReply *reply, qint64 sent, std::chrono::milliseconds deadline);
    // Abandons the reply as TooLarge once more than `maxBytes` of it have arrived.
    static void capReply(QNetworkReply *reply, qint64 maxBytes);
    // Reads the outcome of a finished reply, logs it, updates the offline view and releases
    // the reply (deleteLater). The one place every exchange ends.
    Exchange finish(QNetworkReply *reply);
    // finish() without the offline view: a reply asked ahead counts once it is taken.
    Exchange read(QNetworkReply *reply);
    // What an ended exchange says about the service: offline, the load's failure.
    void settle(const Exchange &e);
    // The reply asked ahead for this request, taken off the list; null when there is none.
    std::shared_ptr<AskedAhead> takeAhead(const QByteArray &key);
    static QByteArray aheadKey(const QNetworkRequest &request, const QByteArray &body);
    // Where the picture at `url` is kept.
    static KeptKey pictureKey(const QUrl &url);
    // The manager with the fewest exchanges under way, the main one among equals.
    QNetworkAccessManager *leastBusyManager();
    // Opens the connections that asked-ahead posts to `url`'s host will take, once per
    // outermost load: their handshakes go on while the first requests wait for answers.
    void openConnections(const QUrl &url);
    QNetworkAccessManager *newManager();
    // The outermost load ended: replies nobody took are abandoned.
    void dropAhead();
    Exchange notSent(const QNetworkRequest &request, const char *method);
    void setOffline(bool offline);
    void abortAll();

    QNetworkAccessManager *manager_;
    QList<QNetworkAccessManager *> aheadManagers_; // made when first needed
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds deadline_ = kDefaultExchangeDeadline;
    qint64 maxReplyBytes_ = kDefaultMaxReplyBytes;
    QList<Pending> pending_;
    QList<std::shared_ptr<AskedAhead>> ahead_;
    bool askingAhead_ = true;
    bool connectionsOpened_ = false; // in this outermost load
    std::unique_ptr<KeptCopies> kept_;
    bool offline_ = false;
    bool closed_ = false;
    int loads_ = 0;
    bool loadFailed_ = false;
    bool offlineChosen_ = false; // workOffline() between loads: the next load asks nothing
};
