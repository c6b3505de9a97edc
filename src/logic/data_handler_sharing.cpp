// The publishing part of DataHandler: publishing, taking offline and the sharing
// information of a published setup.
#include "data_handler.h"

#include "general/debug_log.h"
#include "general/json_value.h"
#include "logic/access_handler.h"
#include "logic/app_context.h"
#include "logic/lap_summary_json.h"
#include "logic/service_protocol.h"

#include <QPointer>

// The refusal check, the cloud copy and the form are all made from `setup` before the first
// suspension, and nothing reads the reference after it. Keep it so: the caller's record may be
// gone when the reply arrives. The reply only decides whether the cloud list changes; its contents
// are not used.
QCoro::Task<Result<Done>> DataHandler::uploadSetup(const Setup &setup)
{
    if (isOther(setup)) {
        const QString why =
            QStringLiteral("%1 is shared by %2")
                .arg(setup.id, setup.username.value_or(QStringLiteral("another user")));
        dlog(QStringLiteral("not published: %1").arg(why));
        co_return Result<Done>::failed(Failure::Refused, why);
    }
    // The handler can be destroyed while the request is under way. The pointer then turns null and
    // the list change is skipped, but the caller still gets the outcome.
    const QPointer<DataHandler> self(this);
    // The cloud copy the service keeps of it, as the next load will list it.
    auto published = std::make_shared<Setup>(SetupFields{.name = setup.name,
                                                         .content = setup.content,
                                                         .track = setup.track,
                                                         .id = setup.id,
                                                         .username = access_.username(),
                                                         .carWidget = setup.carWidget,
                                                         .trackWidget = setup.trackWidget});
    namespace K = Protocol::Key;
    FormFields fields{{K::id, setup.id},       {K::userId, QString::number(access_.userId())},
                      {K::track, setup.track}, {K::car, setup.getCarString()},
                      {K::name, setup.name},   {K::content, setup.content}};
    const Result<JsonArray> reply =
        co_await access_.requestList(Protocol::kSaveSetup, std::move(fields));
    if (reply.ok() && self)
        changeCloud([&](SetupList &cloud) {
            // An entry with the same id goes first, so publishing again replaces instead of
            // duplicating: with ids a, b, c in the list, publishing b leaves a, c and the new b at
            // the end.
            cloud.removeIf([&](const SetupPtr &s) { return s->id == published->id; });
            cloud.append(published);
        });
    co_return reply.with<Done>();
}

// Works like uploadSetup: ask the service first, and change the held cloud list only after its
// yes, so a failed request leaves the list as it was.
QCoro::Task<Result<Done>> DataHandler::takeOfflineSetup(const Setup &setup)
{
    const QPointer<DataHandler> self(this);
    // Needed after the wait to find the entry, when `setup` may no longer exist.
    const QString id = setup.id;
    FormFields fields{{Protocol::Key::id, id}};
    const Result<JsonObject> reply =
        co_await access_.requestObject(Protocol::kRemoveSetup, std::move(fields));
    if (reply.ok() && self)
        changeCloud([&](SetupList &cloud) {
            cloud.removeIf([&](const SetupPtr &s) { return s->id == id; });
        });
    co_return reply.with<Done>();
}

// Turns one reply into a SharingInfo. No member is touched after the wait, so no QPointer guard is
// needed here; code that uses one after it would need the guard.
QCoro::Task<Result<SharingInfo>> DataHandler::getSharingInfo(const Setup &setup)
{
    // Copied first: the caller's record may go while the request is under way.
    const QString id = setup.id;
    const QString car = setup.getCarString();
    const QString track = setup.track;

    FormFields fields{{Protocol::Key::id, id}};
    const auto result =
        co_await access_.requestObject(Protocol::kGetSharingInfo, std::move(fields));
    // No other failure of the request ends the method here; the rest go on with `result.value`.
    if (result.failure == Failure::NoSession)
        co_return result.with<SharingInfo>();
    const JsonObject *reply = &result.value;

    SharingInfo info;
    const JsonValue policy = reply->value(Protocol::Key::borrowingPolicy);
    // A policy that is not a string leaves the field unset, which the log line below prints as
    // "null".
    if (policy.isString())
        info.borrowingPolicy = policy.toString();
    const JsonArray files = reply->value(Protocol::Key::motecFiles).toArray();
    for (const JsonValue &element : files) {
        const JsonObject file = element.toObject();
        const JsonValue filename = file.value(Protocol::Key::filename);
        const JsonValue username = file.value(Protocol::Key::username);
        // The file name is required because it becomes the log's id, from which motecDownloadUrl
        // builds the address. A null user name is accepted. One bad entry fails the whole answer,
        // and the logs gathered so far are dropped.
        if (!filename.isString() || !(username.isString() || username.isNull())) {
            const QString why = QStringLiteral("the shared logs of %1 could not be read").arg(id);
            dlog(why);
            co_return Result<SharingInfo>::failed(Failure::Unreadable, why);
        }
        auto log = std::make_shared<Motec_log>();
        // User "anna" with timestamp text 1700 gives "anna~1700"; a null user gives
        // "unknown~1700".
        log->name = (username.isString() ? username.toString() : QStringLiteral("unknown")) +
                    QLatin1Char('~') + file.value(Protocol::Key::timestamp).plainText();
        log->id = filename.toString();
        log->car = car;
        log->track = track;
        // The figures the uploader's program sent along; a log without them, or with
        // figures that cannot be read, shows none.
        const JsonValue laps = file.value(Protocol::Key::laps);
        // Laps that are not an object are passed over silently, while an object that cannot be
        // read is logged. The log stays in the list either way.
        if (laps.isObject()) {
            QString problem;
            log->laps = LapSummaryJson::fromValue(laps, &problem);
            if (!log->laps)
                dlog(QStringLiteral("the lap figures of %1 could not be read: %2")
                         .arg(log->id, problem));
        }
        info.sharedLogs.append(log);
    }
    dlog(QStringLiteral("borrowing policy of %1: %2")
             .arg(id, info.borrowingPolicy.value_or(QStringLiteral("null"))));
    // An empty reply (the service could not be asked) reads as no policy and no logs.
    co_return Result<SharingInfo>{.value = std::move(info)};
}

// Three steps in order: send the policy, put it into the held cloud list, read the information
// back. A refused change ends before the list is touched.
QCoro::Task<Result<SharingInfo>> DataHandler::setSharingPolicy(const Setup &setup, QString policy)
{
    const QPointer<DataHandler> self(this);
    // A full copy, since getSharingInfo takes a reference after the wait; this one lives in the
    // coroutine's frame until that call is done.
    const Setup copy = setup;
    FormFields fields{{Protocol::Key::id, copy.id}, {Protocol::Key::borrowingPolicy, policy}};
    const auto change = co_await access_.requestList(Protocol::kSetSharingInfo, std::move(fields));
    // Both steps below use members, so a destroyed handler must end here, whatever the service
    // replied.
    if (!self)
        co_return Result<SharingInfo>::failed(Failure::NotSent,
                                              QStringLiteral("the program is closing"));
    if (!change.ok()) {
        dlog(QStringLiteral("the borrowing policy of %1 was not changed").arg(copy.id));
        co_return change.with<SharingInfo>();
    }
    // The cloud copy takes the new policy at once.
    changeCloud([&](SetupList &cloud) {
        // The entry is swapped for a new record, not edited in place, because other lists may hold
        // the same shared pointer. Each field is carried over by name: one added to SetupFields
        // but not here would fall back to its default.
        for (SetupPtr &s : cloud)
            if (s->id == copy.id)
                s = std::make_shared<Setup>(SetupFields{.name = s->name,
                                                        .content = s->content,
                                                        .track = s->track,
                                                        .id = s->id,
                                                        .username = s->username,
                                                        .path = s->path,
                                                        .brand = s->brand,
                                                        .borrowingPolicy = policy,
                                                        .carWidget = s->carWidget,
                                                        .trackWidget = s->trackWidget});
    });
    co_return co_await getSharingInfo(copy);
}

// Uses the id, which getSharingInfo fills with the service's file name, and not the name put
// together for display.
QString DataHandler::motecDownloadUrl(const Motec_log &log) const
{
    return Protocol::motecDownloadUrl(context_.serviceBaseUrl(), log.id);
}
