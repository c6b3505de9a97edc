#include "access_handler.h"

#include "general/debug_log.h"
#include "general/start_chain.h"
#include "general/webservice.h"
#include "logic/app_state.h"
#include "logic/service_protocol.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

// Ends the session on the service (token only); the one endpoint only this file calls.
constexpr char kLogout[] = "/tuneshelf/logout.php";

SessionState &session()
{
    return AppState::current().session;
}

WebService newWebService()
{
    return WebService(AppState::current().gateway());
}

QCoro::Task<std::optional<JsonArray>> noList()
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<JsonObject>> noObject()
{
    co_return std::nullopt;
}

// Puts the session token into the fields; false (fields untouched) without a session.
bool addToken(FormFields &fields)
{
    const auto &token = session().token;
    if (!token)
        return false;
    fields.set(Protocol::Key::token, *token);
    return true;
}

// The one decision about a reply that cannot be read: one line, then as an empty reply.
template <typename T> ServiceResult<T> decided(const char *path, ServiceResult<T> result)
{
    if (result.failure == ServiceFailure::Unreadable)
        dlog(QStringLiteral("%1 gave an unreadable reply: %2")
                 .arg(QLatin1String(path), result.reason));
    return result;
}

QCoro::Task<ServiceResult<JsonArray>> listRequest(const char *path, FormFields fields,
                                                  KeepCopy keep = {})
{
    WebService service = newWebService();
    co_return decided(path, co_await service.requestList(Protocol::url(path), std::move(fields),
                                                         std::move(keep)));
}

QCoro::Task<ServiceResult<JsonObject>> objectRequest(const char *path, FormFields fields,
                                                     KeepCopy keep = {})
{
    WebService service = newWebService();
    co_return decided(path, co_await service.requestObject(Protocol::url(path), std::move(fields),
                                                           std::move(keep)));
}

// The wrappers' own form: an unreadable reply is thrown to the caller.
QCoro::Task<std::optional<JsonArray>> throwingList(QString url, FormFields fields)
{
    WebService service = newWebService();
    co_return co_await service.getURLJSONList(std::move(url), std::move(fields));
}

QCoro::Task<std::optional<JsonObject>> throwingObject(QString url, FormFields fields)
{
    WebService service = newWebService();
    co_return co_await service.getURLJSONPOST(std::move(url), std::move(fields));
}

template <typename T> QCoro::Task<ServiceResult<T>> noSession()
{
    co_return ServiceResult<T>{.failure = ServiceFailure::NoSession,
                               .reason = QStringLiteral("nobody is logged in")};
}

// What was loaded for one user goes with that user's session: the next user's loads must
// not filter or badge with it (the friends lists, the user's cloud and marketplace lists,
// the user's MoTeC uploads).
void forgetSessionData()
{
    AppState &state = AppState::current();
    state.friends = FriendsState{};
    state.catalogue.cloudSetups.reset();
    state.catalogue.marketplaceSetups.reset();
    state.motec._motecOnlineCache.reset();
}

} // namespace

QString AccessHandler::versionLabel()
{
    return QStringLiteral("Tuneshelf 2.0");
}

QCoro::Task<bool> AccessHandler::tryLogin(QString userName, QString password)
{
    const QString name = userName.toLower();
    FormFields fields{{Protocol::Key::username, name}, {Protocol::Key::password, password}};
    const JsonObject reply = (co_await objectRequest(Protocol::kLogin, std::move(fields))).value;
    if (reply.contains(Protocol::Key::message)) {
        dlog(reply.value(Protocol::Key::message).plainText());
        co_return false;
    }
    const JsonValue token = reply.value(Protocol::Key::token);
    if (token.isString() && token.toString().contains(name)) {
        if (session().username != name)
            forgetSessionData();
        session().token = token.toString();
        session().username = name;
        dlog(QStringLiteral("logged in as %1").arg(name));
        AppState::current().settings().updateSetting(Protocol::Key::token, token.toString());
    }
    co_return true;
}

QCoro::Task<bool> AccessHandler::createAccount(QString userName, QString password)
{
    FormFields fields{{Protocol::Key::username, userName.toLower()},
                      {Protocol::Key::password, password}};
    const JsonObject reply =
        (co_await objectRequest(Protocol::kCreateAccount, std::move(fields))).value;
    if (reply.contains(Protocol::Key::message)) {
        dlog(reply.value(Protocol::Key::message).plainText());
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> AccessHandler::reLogin()
{
    const QString saved =
        AppState::current().settings().getSetting(Protocol::Key::token).value.toString();
    session().token = saved;
    if (saved.isEmpty())
        co_return false;
    const QString name = saved.section('~', 0, 0);
    session().username = name;
    dlog(QStringLiteral("relogging in %1").arg(name));
    co_return true;
}

void AccessHandler::logout()
{
    // The service ends the session too, so that the token is worth nothing wherever it
    // was kept; the request goes out on its own and its reply is not awaited.
    if (const auto &token = session().token; token && !token->isEmpty())
        startChain(objectRequest(kLogout, FormFields{{Protocol::Key::token, *token}}),
                   "AccessHandler::logout");
    session().username.reset();
    session().token.reset();
    forgetSessionData();
    AppState::current().settings().updateSetting(Protocol::Key::token, QString());
}

int AccessHandler::userIdOf(const std::optional<QString> &token)
{
    const QStringList parts = token.value_or(QStringLiteral("-~-1")).split('~');
    if (parts.size() < 2)
        return -1;
    bool ok = false;
    const int id = parts[1].toInt(&ok, 10);
    return ok ? id : -1;
}

int AccessHandler::userId() const
{
    return userIdOf(session().token);
}

QDateTime AccessHandler::parseDateTime(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d\d)-(\d\d)(?:[Tt ](\d\d):(\d\d)(?::(\d\d)(?:[.,](\d{1,9}))?)?)"
        R"(\s*(?:([Zz])|([+-])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return {};
    int ms = 0;
    if (m.hasCaptured(7))
        ms = m.captured(7).left(3).leftJustified(3, '0').toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!time.isValid())
        return {};
    if (m.hasCaptured(8))
        return QDateTime(date, time, QTimeZone::utc());
    if (m.hasCaptured(9)) {
        const int offset = (m.captured(10).toInt() * 60 + m.captured(11).toInt()) * 60;
        return QDateTime(date, time,
                         QTimeZone(m.captured(9) == QLatin1String("-") ? -offset : offset));
    }
    return QDateTime(date, time);
}

QCoro::Task<bool> AccessHandler::getVersionInfo()
{
    FormFields fields{{Protocol::Key::ver, QString::number(programVersion)}};
    const JsonArray reply = (co_await listRequest(Protocol::kVersionInfo, std::move(fields))).value;
    for (const JsonValue &element : reply) {
        const auto member = element.toObject().first();
        if (!member || member->second.isNull())
            continue;
        const QDateTime when =
            member->second.isString() ? parseDateTime(member->second.toString()) : QDateTime();
        bool ok = false;
        int version = member->first.toInt(&ok, 10);
        if (!ok)
            version = 0;
        if (version == programVersion) {
            if (when.isValid())
                session().usableUntil = when;
            else
                session().usableUntil.reset();
        }
    }
    const auto until = session().usableUntil;
    dlog(QStringLiteral("%1 - usable until %2")
             .arg(versionLabel(),
                  until ? until->toString(Qt::ISODateWithMs) : QStringLiteral("null")));
    const QDateTime now = QDateTime::currentDateTime();
    co_return until.value_or(now.addDays(1)) > now;
}

QCoro::Task<std::optional<JsonArray>> AccessHandler::getJsonListPost(const QString &url,
                                                                     FormFields &fields)
{
    if (!addToken(fields))
        return noList();
    return throwingList(url, fields);
}

QCoro::Task<std::optional<JsonArray>> AccessHandler::getJsonListPost(const QString &url,
                                                                     FormFields &&fields)
{
    return getJsonListPost(url, fields);
}

QCoro::Task<std::optional<JsonObject>> AccessHandler::getJsonPost(const QString &url,
                                                                  FormFields &fields)
{
    if (!addToken(fields))
        return noObject();
    return throwingObject(url, fields);
}

QCoro::Task<ServiceResult<JsonArray>> AccessHandler::requestList(const char *path,
                                                                 FormFields fields, KeepCopy keep)
{
    if (!addToken(fields))
        return noSession<JsonArray>();
    return listRequest(path, std::move(fields), std::move(keep));
}

QCoro::Task<ServiceResult<JsonArray>> AccessHandler::requestKeptList(const char *path)
{
    return requestList(path, {}, KeepCopy{session().username.value_or(QString()).toLower()});
}

QCoro::Task<ServiceResult<JsonObject>>
AccessHandler::requestObject(const char *path, FormFields fields, KeepCopy keep)
{
    if (!addToken(fields))
        return noSession<JsonObject>();
    return objectRequest(path, std::move(fields), std::move(keep));
}

QCoro::Task<std::optional<JsonObject>> AccessHandler::getJsonPost(const QString &url,
                                                                  FormFields &&fields)
{
    return getJsonPost(url, fields);
}

std::optional<QString> AccessHandler::username()
{
    return session().username;
}

std::optional<QString> AccessHandler::token()
{
    return session().token;
}

std::optional<QDateTime> AccessHandler::usableUntil()
{
    return session().usableUntil;
}

bool AccessHandler::versionNoticeDismissed()
{
    return session().versionNoticeDismissed;
}

void AccessHandler::setVersionNoticeDismissed(bool dismissed)
{
    session().versionNoticeDismissed = dismissed;
}
