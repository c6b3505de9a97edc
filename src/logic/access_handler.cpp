/*
 * Keeps the session of one user, a name and a token in memory with the token also in the settings,
 * and sends form posts to the service. A login or a saved token fills the session, logout empties
 * it, and sessionChanged follows once the new values are in place. Requests made for the user get
 * the token added first and end as NoSession without any traffic when there is none; login,
 * account creation and the version query go out without it. sessionEnded is the separate signal to
 * drop what was loaded for the previous user.
 */
#include "access_handler.h"

#include "general/debug_log.h"
#include "general/start_chain.h"
#include "general/webservice.h"
#include "logic/app_context.h"
#include "logic/service_protocol.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

// The one decision about a reply that cannot be read: one line, then as an empty reply.
template <typename T> Result<T> decided(const char *path, Result<T> result)
{
    if (result.failure == Failure::Unreadable)
        dlog(QStringLiteral("%1 gave an unreadable reply: %2")
                 .arg(QLatin1String(path), result.reason));
    return result;
}

// A coroutine only so that the plain functions requestList and requestObject can return a finished
// failure as the same kind of task as a real request.
template <typename T> QCoro::Task<Result<T>> noSession()
{
    co_return Result<T>{.failure = Failure::NoSession,
                        .reason = QStringLiteral("nobody is logged in")};
}

} // namespace

AccessHandler::AccessHandler(AppContext &context) : context_(context) {}

bool AccessHandler::addToken(FormFields &fields) const
{
    if (!token_)
        return false;
    fields.set(Protocol::Key::token, *token_);
    return true;
}

// `path` is read again for the log after the reply has arrived, so it must point to text that
// outlives the request, such as a constant.
QCoro::Task<Result<JsonArray>> AccessHandler::listRequest(const char *path, FormFields fields,
                                                          KeepCopy keep)
{
    // A local of this coroutine, so that it lives until the awaited request, which works on it,
    // has finished. Returning the inner task without awaiting it would destroy the service too
    // early.
    WebService service(context_.gateway());
    co_return decided(path,
                      co_await service.requestList(url(path), std::move(fields), std::move(keep)));
}

QCoro::Task<Result<JsonObject>> AccessHandler::objectRequest(const char *path, FormFields fields,
                                                             KeepCopy keep)
{
    WebService service(context_.gateway());
    co_return decided(
        path, co_await service.requestObject(url(path), std::move(fields), std::move(keep)));
}

QString AccessHandler::baseUrl() const
{
    return context_.serviceBaseUrl();
}

QString AccessHandler::url(const char *path) const
{
    return Protocol::url(baseUrl(), path);
}

// What was loaded for one user goes with that user's session: the next user's loads must
// not filter or badge with it (the friends lists, the user's cloud and marketplace lists,
// the user's MoTeC uploads).
void AccessHandler::forgetSessionData()
{
    emit sessionEnded();
}

// Changes the session in memory alone: the saved token stays as it was and sessionEnded is not
// emitted.
void AccessHandler::setSession(std::optional<QString> username, std::optional<QString> token)
{
    username_ = std::move(username);
    token_ = std::move(token);
    emit sessionChanged();
}

QString AccessHandler::versionLabel()
{
    return QStringLiteral("Tuneshelf 2.0");
}

QCoro::Task<bool> AccessHandler::tryLogin(QString userName, QString password)
{
    const AccountAnswer answer = co_await loginAnswer(std::move(userName), std::move(password));
    co_return answer.accepted;
}

// Only a message in the reply counts as a refusal. `failure` is handed on beside `accepted`, so a
// caller that must know whether the service answered has to look at both.
QCoro::Task<AccountAnswer> AccessHandler::loginAnswer(QString userName, QString password)
{
    const QString name = userName.toLower();
    FormFields fields{{Protocol::Key::username, name}, {Protocol::Key::password, password}};
    const Result<JsonObject> result = co_await objectRequest(Protocol::kLogin, std::move(fields));
    const JsonObject &reply = result.value;
    if (reply.contains(Protocol::Key::message)) {
        const QString message = reply.value(Protocol::Key::message).plainText();
        dlog(message);
        co_return AccountAnswer{.accepted = false, .message = message, .failure = result.failure};
    }
    const JsonValue token = reply.value(Protocol::Key::token);
    // The session changes only for a text token that contains the lower-case name; with anything
    // else the earlier session stays.
    if (token.isString() && token.toString().contains(name)) {
        // Logging in again as the same user keeps the loaded data. With no user before, the
        // comparison is also unequal, so sessionEnded is emitted then too.
        if (username_ != name)
            forgetSessionData();
        token_ = token.toString();
        username_ = name;
        dlog(QStringLiteral("logged in as %1").arg(name));
        context_.settings().updateSetting(Protocol::Key::token, token.toString());
        emit sessionChanged();
    }
    co_return AccountAnswer{.accepted = true, .failure = result.failure};
}

QCoro::Task<bool> AccessHandler::createAccount(QString userName, QString password)
{
    const AccountAnswer answer =
        co_await createAccountAnswer(std::move(userName), std::move(password));
    co_return answer.accepted;
}

// Judges the reply as loginAnswer does but leaves the session alone: a new account is not logged
// in by this.
QCoro::Task<AccountAnswer> AccessHandler::createAccountAnswer(QString userName, QString password)
{
    FormFields fields{{Protocol::Key::username, userName.toLower()},
                      {Protocol::Key::password, password}};
    const Result<JsonObject> result =
        co_await objectRequest(Protocol::kCreateAccount, std::move(fields));
    const JsonObject &reply = result.value;
    if (reply.contains(Protocol::Key::message)) {
        const QString message = reply.value(Protocol::Key::message).plainText();
        dlog(message);
        co_return AccountAnswer{.accepted = false, .message = message, .failure = result.failure};
    }
    co_return AccountAnswer{.accepted = true, .failure = result.failure};
}

// Restores the session from the settings without asking the service, so true means that a token
// was saved, not that it is still accepted.
QCoro::Task<bool> AccessHandler::reLogin()
{
    const QString saved = context_.settings().getSetting(Protocol::Key::token).value.toString();
    token_ = saved;
    if (saved.isEmpty()) {
        emit sessionChanged();
        co_return false;
    }
    // The name is the part before the first "~": "anna~42~x" gives "anna".
    const QString name = saved.section(QLatin1Char('~'), 0, 0);
    username_ = name;
    dlog(QStringLiteral("relogging in %1").arg(name));
    emit sessionChanged();
    co_return true;
}

void AccessHandler::logout()
{
    // The service ends the session too, so that the token is worth nothing wherever it
    // was kept; the request goes out on its own and its reply is not awaited.
    if (token_ && !token_->isEmpty())
        startChain(objectRequest(Protocol::kLogout, FormFields{{Protocol::Key::token, *token_}}),
                   "AccessHandler::logout");
    // The logout request already has its own copy of the token, so clearing it here does not
    // affect that request. Clearing comes before the signals, so that their receivers find no
    // session.
    username_.reset();
    token_.reset();
    forgetSessionData();
    // With an empty saved token the next reLogin gives false.
    context_.settings().updateSetting(Protocol::Key::token, QString());
    emit sessionChanged();
}

// The id is the second part between "~": "anna~42~x" gives 42. A missing token, a single part or a
// part that is no number gives -1.
int AccessHandler::userIdOf(const std::optional<QString> &token)
{
    const QStringList parts = token.value_or(QStringLiteral("-~-1")).split(QLatin1Char('~'));
    if (parts.size() < 2)
        return -1;
    bool ok = false;
    const int id = parts[1].toInt(&ok, 10);
    return ok ? id : -1;
}

int AccessHandler::userId() const
{
    return userIdOf(token_);
}

// Reads a date with an optional time, fraction and zone; text of another form, or an impossible
// date or time such as month 13, gives an invalid QDateTime.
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
    // Cut or filled up to three digits: ".5" becomes 500 ms, ".123456" becomes 123 ms.
    int ms = 0;
    if (m.hasCaptured(7))
        ms = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    // Groups that did not take part read as 0, so a date alone means midnight and missing seconds
    // are 0.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!time.isValid())
        return {};
    if (m.hasCaptured(8))
        return QDateTime(date, time, QTimeZone::utc());
    if (m.hasCaptured(9)) {
        // In seconds: "+05:30" gives (5 * 60 + 30) * 60 = 19800.
        const int offset = (m.captured(10).toInt() * 60 + m.captured(11).toInt()) * 60;
        return QDateTime(date, time,
                         QTimeZone(m.captured(9) == QLatin1String("-") ? -offset : offset));
    }
    // Without "Z" or an offset the text is taken as local time.
    return QDateTime(date, time);
}

// Each element is read by its first member, a version number as name and a date as value; only the
// entry for programVersion changes the limit. A failed request gives an empty list, so the limit
// known before still decides.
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
            // A value that is not a readable date lifts the limit, while a null one was skipped
            // above and leaves it as it was.
            if (when.isValid())
                usableUntil_ = when;
            else
                usableUntil_.reset();
        }
    }
    // A copy, so that the log line and the answer use the same limit whatever the receivers of
    // sessionChanged do.
    const auto until = usableUntil_;
    emit sessionChanged();
    dlog(QStringLiteral("%1 - usable until %2")
             .arg(versionLabel(),
                  until ? until->toString(Qt::ISODateWithMs) : QStringLiteral("null")));
    const QDateTime now = QDateTime::currentDateTime();
    // Without a limit tomorrow stands in for it, which makes the answer true; at the very moment
    // of the limit it is already false.
    co_return until.value_or(now.addDays(1)) > now;
}

QCoro::Task<Result<JsonArray>> AccessHandler::requestList(const char *path, FormFields fields,
                                                          KeepCopy keep)
{
    if (!addToken(fields))
        return noSession<JsonArray>();
    return listRequest(path, std::move(fields), std::move(keep));
}

QCoro::Task<Result<JsonArray>> AccessHandler::requestKeptList(const char *path)
{
    // The owner keeps the copies of different users apart, since the token is not part of a copy's
    // key. Without a user name the owner is empty and nothing is kept.
    return requestList(path, {}, KeepCopy{username_.value_or(QString()).toLower()});
}

void AccessHandler::askAhead(const char *path, FormFields fields, const KeepCopy &keep)
{
    if (!addToken(fields))
        return;
    // A temporary is enough here, as this call is no coroutine and does not need the service
    // afterwards.
    WebService(context_.gateway()).askAhead(url(path), fields, keep);
}

void AccessHandler::askAheadKeptList(const char *path)
{
    FormFields fields;
    if (!addToken(fields))
        return;
    // Must match what requestKeptList sends, in path, fields and owner, for its reply to be of use
    // there; `true` marks a list, so that with a kept copy the changes alone are asked for.
    WebService(context_.gateway())
        .askAhead(url(path), fields, KeepCopy{username_.value_or(QString()).toLower()}, true);
}

QCoro::Task<Result<JsonObject>> AccessHandler::requestObject(const char *path, FormFields fields,
                                                             KeepCopy keep)
{
    if (!addToken(fields))
        return noSession<JsonObject>();
    return objectRequest(path, std::move(fields), std::move(keep));
}
