/*
 * Takes uploaded log files for a setup and lists what the session user has uploaded. An upload
 * passes its checks in order: the needed parts, the optional lap figures, the user id and the
 * setup's visibility. Only when all of them hold is the file handed to the store to be kept.
 */
#include "endpoints/motec_endpoints.h"

#include "http/field_limits.h"
#include "store/authenticated_user.h"
#include "store/lap_figures.h"
#include "support/clock.h"

#include <httplib.h>

namespace service {

namespace {

using Json = nlohmann::ordered_json;

} // namespace

MotecEndpoints::MotecEndpoints(MotecStore &motec, SetupStore &setups)
    : motec_(motec), setups_(setups)
{
}

void MotecEndpoints::registerOn(Router &router)
{
    // The router gets a callback for the upload's path, not a fixed path, so the store can name
    // one when asked.
    router.upload(
        "saveMotec.php", [this] { return motec_.incomingPath(); },
        [this](Call &call, httplib::Response &response) { save(call, response); });
    router.withSession("getMotec.php", ReplyShape::List,
                       [this](Call &call, httplib::Response &response) { list(call, response); });
}

void MotecEndpoints::save(Call &call, httplib::Response &response)
{
    const auto setupId = call.fields.get("setup", limits::setupId);
    const auto userId = call.fields.get("user_id", limits::number);
    auto &file = call.body.file;
    const std::string &fileName = call.body.fileName;
    if (!file || !setupId || !userId || fileName.size() > limits::fileName.maxBytes) {
        reply::error(response, ReplyShape::Object, 400,
                     "An upload needs the parts file, setup, user_id and token.");
        return;
    }
    // The optional part "laps": the log's lap figures, kept only as the expected object.
    std::optional<std::string> laps;
    // Without this part the upload is still accepted and laps stays empty. A part that is present
    // but refused fails the whole upload, with the reason in the reply.
    if (const std::string *given = call.fields.find("laps")) {
        std::string problem;
        laps = LapFigures::canonical(*given, problem);
        if (!laps) {
            reply::error(response, ReplyShape::Object, 400,
                         "The part laps is refused: " + problem + ".");
            return;
        }
    }
    // Compared as text with the session's id, so for user 7 only "7" matches and "07" is refused.
    if (*userId != std::to_string(call.user->id)) {
        reply::error(response, ReplyShape::Object, 403, "The user id does not match the session.");
        return;
    }
    // The setup may belong to someone other than the uploader, which is why keep() gets both ids.
    const auto owner = setups_.resolveVisibleOwner(call.user->id, *setupId);
    if (!owner) {
        reply::error(response, ReplyShape::Object, 404, "There is no such setup for you.");
        return;
    }
    motec_.keep(file->path(), call.user->id, *owner, *setupId, fileName, file->size(), laps);
    Json object = Json::object();
    object["message"] = "uploaded";
    object["filename"] = fileName;
    object["setup_id"] = *setupId;
    reply::json(response, 200, object);
}

void MotecEndpoints::list(Call &call, httplib::Response &response)
{
    Json list = Json::array();
    for (const auto &log : motec_.listByUploader(call.user->id)) {
        Json object = Json::object();
        // Despite its key, this is the uploader's id, not that of the setup's owner.
        object["owner_id"] = std::to_string(log.uploaderId);
        object["filename"] = log.originalName;
        object["setup_id"] = log.setupId;
        object["timestamp"] = Clock::readableUtc(log.uploadedAt);
        list.push_back(std::move(object));
    }
    reply::validatedJson(call.request, response, "uploads1", list);
}

} // namespace service
