// The publishing part of DataHandler: publishing, taking offline and the sharing
// information of a published setup.
#include "data_handler.h"

#include "general/debug_log.h"
#include "general/json_value.h"
#include "logic/access_handler.h"
#include "logic/service_protocol.h"

QCoro::Task<bool> DataHandler::uploadSetup(const Setup &setup)
{
    namespace K = Protocol::Key;
    FormFields fields{
        {K::id, setup.id},       {K::userId, QString::number(AccessHandler().userId())},
        {K::track, setup.track}, {K::car, setup.getCarString()},
        {K::name, setup.name},   {K::content, setup.content}};
    co_return (co_await AccessHandler::requestList(Protocol::kSaveSetup, std::move(fields))).ok();
}

QCoro::Task<bool> DataHandler::takeOfflineSetup(const Setup &setup)
{
    FormFields fields{{Protocol::Key::id, setup.id}};
    co_return (co_await AccessHandler::requestObject(Protocol::kRemoveSetup, std::move(fields)))
        .ok();
}

QCoro::Task<std::optional<SharingInfo>> DataHandler::getSharingInfo(const Setup &setup)
{
    // Copied first: the caller's record may go while the request is under way.
    const QString id = setup.id;
    const QString car = setup.getCarString();
    const QString track = setup.track;

    FormFields fields{{Protocol::Key::id, id}};
    const auto result =
        co_await AccessHandler::requestObject(Protocol::kGetSharingInfo, std::move(fields));
    if (result.failure == ServiceFailure::NoSession)
        co_return std::nullopt;
    const JsonObject *reply = &result.value;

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
    const Setup copy = setup;
    FormFields fields{{Protocol::Key::id, copy.id}, {Protocol::Key::borrowingPolicy, policy}};
    const auto change =
        co_await AccessHandler::requestList(Protocol::kSetSharingInfo, std::move(fields));
    if (!change.ok()) {
        dlog(QStringLiteral("the borrowing policy of %1 was not changed").arg(copy.id));
        co_return std::nullopt;
    }
    co_return co_await getSharingInfo(copy);
}

QString DataHandler::motecDownloadUrl(const Motec_log &log)
{
    return Protocol::motecDownloadUrl(log.id);
}
