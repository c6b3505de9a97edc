// The account session with the online service: login, account creation, the session
// restored from the saved token, logout, the user id, the version check, and the requests
// that carry the session token. Holds the session; says when it changed.
#pragma once

#include "general/form_fields.h"
#include "general/json_value.h"
#include "general/kept_copies.h"
#include "general/result.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class AppContext;

// How the service answered a login or an account request, for the form that sent it.
struct AccountAnswer {
    // What tryLogin and createAccount return.
    bool accepted = false;
    // The service's refusal in its own words; empty unless it refused.
    QString message;
    // Why there was no usable reply (None: the service answered).
    Failure failure = Failure::None;
};

class AccessHandler : public QObject {
    Q_OBJECT
public:
    explicit AccessHandler(AppContext &context);

    // The version number that the version check sends and looks up.
    static constexpr int programVersion = 2;
    // The program's version label, as the debug log shows it.
    static QString versionLabel();

    // Logs in with the user name in lower case. False only when the service answered with
    // a message; a reply without a usable token (or no reply) leaves the session as it was.
    QCoro::Task<bool> tryLogin(QString userName, QString password);
    // False when the service answered with a message. Starts no session.
    QCoro::Task<bool> createAccount(QString userName, QString password);
    // The same two requests, answering with the service's message and what failed.
    QCoro::Task<AccountAnswer> loginAnswer(QString userName, QString password);
    QCoro::Task<AccountAnswer> createAccountAnswer(QString userName, QString password);
    // Restores the session from the saved token without asking the service.
    QCoro::Task<bool> reLogin();
    // Ends the session and forgets the saved token.
    void logout();
    // The user's number from the token; -1 without one.
    int userId() const;
    // Asks which versions may be used until when; false when this one may not any more.
    QCoro::Task<bool> getVersionInfo();

    // Requests that need a session (getJsonListPost and getJsonPost), to the endpoint
    // `path`: "token" is set in `fields` (in place, or last) before the request; without a
    // token nothing is sent and the result is NoSession. A reply that cannot be read gives
    // one log line here and comes back Unreadable with an empty value. Whatever failed, the
    // value is the empty list or object that the handlers go on with.
    // With `keep` (the user's name), the last good reply is kept on disk and stands in
    // while the service cannot be reached (see WebService).
    QCoro::Task<Result<JsonArray>> requestList(const char *path, FormFields fields = {},
                                               KeepCopy keep = {});
    QCoro::Task<Result<JsonObject>> requestObject(const char *path, FormFields fields = {},
                                                  KeepCopy keep = {});
    // requestList of one of the user's own lists (no field but the token), its last good
    // reply kept for the logged-in user. Inside a coroutine, prefer this to building the
    // arguments within the co_await: g++ 12 can destroy such temporaries twice.
    QCoro::Task<Result<JsonArray>> requestKeptList(const char *path);

    // Sends what requestList/requestObject (requestKeptList) would send for these arguments
    // now, ahead of its turn within the running load; the request made later takes its
    // reply (NetworkGateway::askAhead). Without a session nothing is sent.
    void askAhead(const char *path, FormFields fields = {}, const KeepCopy &keep = {});
    void askAheadKeptList(const char *path);

    // The endpoint `path` under the service's base address.
    QString url(const char *path) const;
    // The service's base address.
    QString baseUrl() const;

    // The session values.
    std::optional<QString> username() const { return username_; }
    std::optional<QString> token() const { return token_; }
    std::optional<QDateTime> usableUntil() const { return usableUntil_; }
    bool versionNoticeDismissed() const { return versionNoticeDismissed_; }
    void setVersionNoticeDismissed(bool dismissed) { versionNoticeDismissed_ = dismissed; }
    // Puts a session in place as a login would, without asking the service (a restored or
    // a prepared session).
    void setSession(std::optional<QString> username, std::optional<QString> token);

    // "{token}" -> user id, as userId() reads it.
    static int userIdOf(const std::optional<QString> &token);
    // A date or date-time in ISO 8601 form (local time without a zone); invalid otherwise.
    static QDateTime parseDateTime(const QString &text);

signals:
    // The user, the token or the version's date changed.
    void sessionChanged();
    // The session ended or another began: what was loaded for the last one is forgotten.
    void sessionEnded();

private:
    bool addToken(FormFields &fields) const;
    QCoro::Task<Result<JsonArray>> listRequest(const char *path, FormFields fields,
                                               KeepCopy keep = {});
    QCoro::Task<Result<JsonObject>> objectRequest(const char *path, FormFields fields,
                                                  KeepCopy keep = {});
    // What was loaded for one user goes with that user's session.
    void forgetSessionData();

    AppContext &context_;
    std::optional<QString> username_; // lower case; absent while logged out
    std::optional<QString> token_;    // absent while logged out; empty after a failed restore
    std::optional<QDateTime> usableUntil_;
    bool versionNoticeDismissed_ = false;
};
