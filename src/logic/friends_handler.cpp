/*
 * Keeps the user's friend relations in two lists, all of them and the accepted ones, built from
 * the service's replies. A request or a status change is sent first and then followed by a full
 * reload, so the lists come from the service and are not patched here. Each task holds a QPointer
 * to the handler and tests it after waiting, before it touches a member, because the handler may
 * be destroyed in the meantime.
 */
#include "friends_handler.h"

#include "general/debug_log.h"
#include "general/json_value.h"
#include "logic/access_handler.h"
#include "logic/app_context.h"
#include "logic/service_protocol.h"

#include <QPointer>

namespace {

// A decimal text as a whole number; -1 when it is not one.
qint64 number(const JsonValue &value)
{
    bool ok = false;
    // Since -1 stands for failure, a caller that needs a valid number has to test for it;
    // relationOf does so for the status, while an id that is no decimal text is kept as -1.
    const qint64 n = value.toString().toLongLong(&ok, 10);
    return value.isString() && ok ? n : -1;
}

// The relation an element of the reply describes, or why it cannot be read.
std::optional<Friend> relationOf(const JsonValue &element, QString &problem)
{
    const JsonObject o = element.toObject();
    // A missing key drops the element, even the last change, which is tested for presence but not
    // stored.
    for (const QString &key : {Protocol::Key::userId, Protocol::Key::id, Protocol::Key::status,
                               Protocol::Key::username, Protocol::Key::lastChange})
        if (!o.contains(key)) {
            problem = QStringLiteral("it has no \"%1\"").arg(key);
            return std::nullopt;
        }
    if (!o.value(Protocol::Key::username).isString()) {
        problem = QStringLiteral("its \"username\" is not a text");
        return std::nullopt;
    }
    const qint64 code = number(o.value(Protocol::Key::status));
    // One test covers both cases: "x" becomes -1 and "4" is above the range. It also keeps the
    // cast to Status below within 0 to 3.
    if (code < 0 || code > 3) {
        problem = QStringLiteral("its status %1 is none of 0 to 3")
                      .arg(o.value(Protocol::Key::status).plainText());
        return std::nullopt;
    }
    return Friend{.username = o.value(Protocol::Key::username).toString().toUpper(),
                  .userId = number(o.value(Protocol::Key::userId)),
                  .id = number(o.value(Protocol::Key::id)),
                  .status = Status(code)};
}

} // namespace

FriendsHandler::FriendsHandler(AppContext &context, AccessHandler &access)
    : context_(context), access_(access)
{
}

void FriendsHandler::forget()
{
    // The count of good loads stays, because it runs across sessions; clearing the loaded flag is
    // what makes needsReload() true again.
    friends_.clear();
    friendsAccepted_.clear();
    friendsLoaded_ = false;
    lastLoadFailed_ = false;
    emit changed();
}

QCoro::Task<void> FriendsHandler::init()
{
    const QPointer<FriendsHandler> self(this);
    // The lists are emptied before the wait, so whoever looks while the request runs finds no old
    // entries.
    friends_.clear();
    friendsAccepted_.clear();
    const auto reply = co_await access_.requestKeptList(Protocol::kGetFriends);
    if (!self)
        co_return;
    // No session counts as a finished load: needsReload() turns false, but goodLoads_ does not
    // grow.
    if (reply.failure == Failure::NoSession) {
        friendsLoaded_ = true;
        lastLoadFailed_ = false;
        emit changed();
        co_return;
    }
    // Built apart and put in place at once, so that two loads never mix their entries.
    QList<Friend> all;
    QList<Friend> accepted;
    for (const JsonValue &element : reply.value) {
        QString problem;
        const auto relation = relationOf(element, problem);
        if (!relation) {
            dlog(QStringLiteral("skipped a friend relation: %1").arg(problem));
            continue;
        }
        all.append(*relation);
        if (relation->status == Status::accepted)
            accepted.append(*relation);
    }
    friends_ = all;
    friendsAccepted_ = accepted;
    friendsLoaded_ = true;
    // A skipped element does not make the load a failed one; only the reply's own failure does,
    // and then needsReload() asks for another try.
    lastLoadFailed_ = !reply.ok();
    if (!lastLoadFailed_)
        ++goodLoads_;
    emit changed();
}

QCoro::Task<QString> FriendsHandler::addFriend(QString name)
{
    const QPointer<FriendsHandler> self(this);
    // Both tests below ignore case and cost no request. The first is passed over when the own name
    // is not known, the second matches a relation of any status.
    const auto own = access_.username();
    if (own && name.toLower() == own->toLower())
        co_return kRequestYourself;
    for (const Friend &f : friends_)
        if (f.username.compare(name, Qt::CaseInsensitive) == 0)
            co_return kAlreadyRequested;

    FormFields fields{{Protocol::Key::username, name}};
    const auto reply = co_await access_.requestList(Protocol::kFriendRequest, std::move(fields));
    if (!self)
        co_return kNotSent;
    // The reload runs whatever the reply was, so the lists are renewed before the caller gets its
    // text. No member is used after it, so `self` needs no second test.
    co_await init();

    if (reply.failure == Failure::NoSession)
        co_return kNotLoggedIn;
    if (reply.value.isEmpty() || !reply.value.first().isObject())
        co_return kNotSent;
    const JsonObject answer = reply.value.first().toObject();
    const auto first = answer.first();
    // The answer's first member decides: the number 0 means refused, and the "error" member then
    // supplies the text. Any other first member gives "", which means stored.
    if (first && first->second.isNumber() && first->second.toDouble() == 0) {
        if (!answer.contains(Protocol::Key::error))
            co_return kNotSent;
        co_return answer.value(Protocol::Key::error).plainText();
    }
    co_return QString();
}

QCoro::Task<void> FriendsHandler::changeStatus(Friend relation, Status status)
{
    FormFields fields{{Protocol::Key::id, QString::number(relation.id)},
                      {Protocol::Key::status, QString::number(Friend::code(status))}};
    const QPointer<FriendsHandler> self(this);
    // The reply is not looked at; the reload shows whether the service took the new status.
    co_await access_.requestList(Protocol::kFriendChange, std::move(fields));
    if (self)
        co_await init();
}
