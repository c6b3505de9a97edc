// The account session with the online service: login, account creation, the session
// restored from the saved token, logout, the user id, the version check, and the two
// requests that carry the session token. Holds no state of its own; the session lives in
// AppState::session.
#pragma once

#include "general/form_fields.h"
#include "general/json_value.h"
#include "general/service_result.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class AccessHandler {
public:
    // The version number that the version check sends and looks up.
    static constexpr int programVersion = 2;
    // The program's version label, as the debug log shows it.
    static QString versionLabel();

    // Logs in with the user name in lower case. False only when the service answered with
    // a message; a reply without a usable token (or no reply) leaves the session as it was.
    QCoro::Task<bool> tryLogin(QString userName, QString password);
    // False when the service answered with a message. Starts no session.
    QCoro::Task<bool> createAccount(QString userName, QString password);
    // Restores the session from the saved token without asking the service.
    QCoro::Task<bool> reLogin();
    // Ends the session and forgets the saved token.
    void logout();
    // The user's number from the token; -1 without one.
    int userId() const;
    // Asks which versions may be used until when; false when this one may not any more.
    QCoro::Task<bool> getVersionInfo();

    // Requests that need a session: without a token nothing is sent, the result is nothing
    // and `fields` stays as it was; with one, "token" is set in `fields` (in place, or last)
    // before the request. The lvalue forms change the caller's map.
    static QCoro::Task<std::optional<JsonArray>> getJsonListPost(const QString &url,
                                                                 FormFields &fields);
    static QCoro::Task<std::optional<JsonArray>> getJsonListPost(const QString &url,
                                                                 FormFields &&fields = {});
    static QCoro::Task<std::optional<JsonObject>> getJsonPost(const QString &url,
                                                              FormFields &fields);
    static QCoro::Task<std::optional<JsonObject>> getJsonPost(const QString &url,
                                                              FormFields &&fields = {});

    // The same requests for the handlers, without exceptions, to the endpoint `path`:
    // NoSession (nothing sent) without a token; a reply that cannot be read gives one log
    // line here and comes back Unreadable with an empty value. Whatever failed, the value
    // is the empty list or object that the handlers go on with.
    // With `keep` (the user's name), the last good reply is kept on disk and stands in
    // while the service cannot be reached (see WebService).
    static QCoro::Task<ServiceResult<JsonArray>>
    requestList(const char *path, FormFields fields = {}, KeepCopy keep = {});
    static QCoro::Task<ServiceResult<JsonObject>>
    requestObject(const char *path, FormFields fields = {}, KeepCopy keep = {});
    // requestList of one of the user's own lists (no field but the token), its last good
    // reply kept for the logged-in user. Inside a coroutine, prefer this to building the
    // arguments within the co_await: g++ 12 can destroy such temporaries twice.
    static QCoro::Task<ServiceResult<JsonArray>> requestKeptList(const char *path);

    // The session values.
    static std::optional<QString> username();
    static std::optional<QString> token();
    static std::optional<QDateTime> usableUntil();
    static bool versionNoticeDismissed();
    static void setVersionNoticeDismissed(bool dismissed);

    // "{token}" -> user id, as userId() reads it.
    static int userIdOf(const std::optional<QString> &token);
    // A date or date-time in ISO 8601 form (local time without a zone); invalid otherwise.
    static QDateTime parseDateTime(const QString &text);
};
