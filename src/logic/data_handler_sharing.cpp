// The publishing part of DataHandler: publishing, taking offline and the sharing
// information of a published setup.
#include "data_handler.h"

#include "general/debug_log.h"
#include "general/json_error.h"
#include "general/json_object.h"
#include "logic/access_handler.h"
#include "logic/service_protocol.h"

QCoro::Task<bool> DataHandler::uploadSetup(const Setup &setup)
{
    namespace K = Protocol::Key;
    FormFields fields{
        {K::id, setup.id},       {K::userId, QString::number(AccessHandler().userId())},
        {K::track, setup.track}, {K::car, setup.getCarString()},
        {K::name, setup.name},   {K::content, setup.content}};
    try {
        co_return (
            co_await AccessHandler::getJsonListPost(Protocol::url(Protocol::kSaveSetup), fields))
            .has_value();
    } catch (const JsonError &e) {
        logUnreadableReply(Protocol::kSaveSetup, e);
    }
    co_return false;
}

QCoro::Task<bool> DataHandler::takeOfflineSetup(const Setup &setup)
{
    const QString id = setup.id;
    try {
        FormFields fields{{Protocol::Key::id, id}};
        co_return (
            co_await AccessHandler::getJsonPost(Protocol::url(Protocol::kRemoveSetup), fields))
            .has_value();
    } catch (const JsonError &e) {
        logUnreadableReply(Protocol::kRemoveSetup, e);
    }
    co_return false;
}

QCoro::Task<std::optional<SharingInfo>> DataHandler::getSharingInfo(const Setup &setup)
{
    // Copied first: the caller's record may go while the request is under way.
    const QString id = setup.id;
    const QString car = setup.car();
    const QString track = setup.track;

    std::optional<JsonObject> reply;
    try {
        FormFields fields{{Protocol::Key::id, id}};
        reply =
            co_await AccessHandler::getJsonPost(Protocol::url(Protocol::kGetSharingInfo), fields);
    } catch (const JsonError &e) {
        logUnreadableReply(Protocol::kGetSharingInfo, e);
        reply = JsonObject();
    }
    if (!reply)
        co_return std::nullopt;

    SharingInfo info;
    const JsonValue policy = reply->value(Protocol::Key::borrowingPolicy);
    if (policy.isString())
        info.borrowingPolicy = policy.toString();
    const JsonArray files = reply->value(Protocol::Key::motecFiles).toArray();
    for (const JsonValue &element : files) {
        const JsonObject file = element.toObject();
        const JsonValue filename = file.value(Protocol::Key::filename);
        const JsonValue username = file.value(Protocol::Key::username);
        if (!filename.isString() || !(username.isString() || username.isNull())) {
            dlog(QStringLiteral("the shared logs of %1 could not be read").arg(id));
            co_return std::nullopt;
        }
        auto log = std::make_shared<Motec_log>();
        log->name = (username.isString() ? username.toString() : QStringLiteral("unknown")) + '~' +
                    file.value(Protocol::Key::timestamp).plainText();
        log->id = filename.toString();
        log->car = car;
        log->track = track;
        info.sharedLogs.append(log);
    }
    dlog(QStringLiteral("borrowing policy of %1: %2")
             .arg(id, info.borrowingPolicy.value_or(QStringLiteral("null"))));
    co_return info;
}

QCoro::Task<std::optional<SharingInfo>> DataHandler::setSharingPolicy(const Setup &setup,
                                                                      QString policy)
{
    const QString id = setup.id;
    const Setup copy = setup;
    try {
        FormFields fields{{Protocol::Key::id, id}, {Protocol::Key::borrowingPolicy, policy}};
        co_await AccessHandler::getJsonListPost(Protocol::url(Protocol::kSetSharingInfo), fields);
    } catch (const JsonError &e) {
        logUnreadableReply(Protocol::kSetSharingInfo, e);
    }
    co_return co_await getSharingInfo(copy);
}

QString DataHandler::motecDownloadUrl(const Motec_log &log)
{
    return Protocol::motecDownloadUrl(log.id);
}
