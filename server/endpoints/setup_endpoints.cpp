/*
 * Serves a user's own setups, the marketplace list, car pictures, and the saving, removing and
 * sharing of setups. Handlers check their fields first and then call the store with the session
 * user's id, so changes are made in that user's name. The marketplace list is left to listing_,
 * which caches texts by row id; a handler that changes a setup therefore refreshes or drops its
 * text after the store has accepted the change. The own list is built here, whole or as changes,
 * because it adds a brand to each setup.
 */
#include "endpoints/setup_endpoints.h"

#include "http/entity_tag.h"
#include "http/field_limits.h"
#include "http/list_delta.h"
#include "store/authenticated_user.h"
#include "support/clock.h"

#include <httplib.h>

#include <algorithm>

namespace service {

namespace {

using Json = nlohmann::ordered_json;

// The match is exact and case-sensitive: "Friends" is not a policy.
bool isPolicy(const std::string &text)
{
    return text == "nobody" || text == "friends" || text == "everyone";
}

// Whole mebibytes are shown as such and other amounts in bytes, so that no limit is rounded:
// 10485760 gives "10 MiB", 1572864 gives "1572864 bytes".
std::string mebibytes(std::int64_t bytes)
{
    const std::int64_t mib = 1024 * 1024;
    return bytes % mib == 0 ? std::to_string(bytes / mib) + " MiB"
                            : std::to_string(bytes) + " bytes";
}

} // namespace

SetupEndpoints::SetupEndpoints(SetupStore &setups, MotecStore &motec, const CarBrands &brands)
    : setups_(setups), motec_(motec), brands_(brands), listing_(setups)
{
    // Brand names appear in the own list but can change without any setup's revision changing. A
    // digest of the table therefore becomes part of the kind that mySetups() uses for both its
    // validator and its delta base. The offset in substr() counts the quote and the kind, so
    // renaming "brands" means adjusting it.
    EntityTag table("brands");
    for (const auto &brand : brands_.all()) {
        table.add(brand.prefix).add(brand.name);
    }
    // The digest's first hexadecimal digits, after the quote and the kind.
    ownKind_ = "own2-" + table.strong().substr(8, 8);
}

void SetupEndpoints::registerOn(Router &router)
{
    // Turns a member function into a router callback. The inner lambda copies this and the method
    // pointer, so it stays valid after registerOn() returns, but this object must stay where it
    // is.
    const auto bind = [this](void (SetupEndpoints::*method)(Call &, httplib::Response &)) {
        return [this, method](Call &call, httplib::Response &response) {
            (this->*method)(call, response);
        };
    };
    router.withSession("getMySetups.php", ReplyShape::List, bind(&SetupEndpoints::mySetups));
    router.withSession("getMarketSetups.php", ReplyShape::List,
                       bind(&SetupEndpoints::marketSetups));
    router.withSession("getCarIcons.php", ReplyShape::Object, bind(&SetupEndpoints::carIcon));
    router.withSession("saveSetup.php", ReplyShape::List, bind(&SetupEndpoints::save));
    router.withSession("removeSetup.php", ReplyShape::Object, bind(&SetupEndpoints::remove));
    router.withSession("getSharinginfo.php", ReplyShape::Object,
                       bind(&SetupEndpoints::sharingInfo));
    router.withSession("setSharinginfo.php", ReplyShape::List,
                       bind(&SetupEndpoints::setSharingInfo));
}

void SetupEndpoints::mySetups(Call &call, httplib::Response &response)
{
    // The rows, their revisions and identifiers, and the brands their cars are shown with.
    // With the highest revision in the clear, for a list given as changes (list_delta.h).
    const auto keys = setups_.listOwnKeys(call.user->id);
    // An empty list keeps 0 as its highest revision.
    std::int64_t highest = 0;
    for (const auto &key : keys) {
        highest = std::max(highest, key.revision);
    }
    EntityTag tag(delta::kindWithRevision(ownKind_, highest));
    for (const auto &key : keys) {
        const auto brand = brands_.brandOf(key.car);
        // The 1 or 0 tells a car without a brand from one whose brand has an empty name, since
        // both add an empty text on the next line.
        tag.add(key.rowId).add(key.revision).add(key.setupId).add(brand ? 1 : 0);
        tag.add(brand ? std::string_view(brand->name) : std::string_view());
    }
    // Tested before listOwn() reads the contents, so an unchanged list costs only the keys' query.
    if (reply::validated(call.request, response, tag.weak())) {
        return;
    }
    // With a base the reply is collected as text in changes, otherwise as JSON in list; only one
    // of the two is filled.
    const auto base = delta::baseOf(call.request, ownKind_);
    Json list = Json::array();
    std::string changes = "[";
    for (const auto &setup : setups_.listOwn(call.user->id)) {
        Json object = MarketListing::object(setup);
        const auto brand = brands_.brandOf(setup.car);
        object["brand"] = brand ? Json(brand->name) : Json(nullptr);
        if (base) {
            // More than the opening bracket means an element came before, so a comma is due.
            if (changes.size() > 1) {
                changes += ',';
            }
            // A setup newer than the client's list is sent whole, the others as owner and
            // identifier. With a base whose highest revision is 40, a setup at 41 goes out as an
            // object and one at 38 as ["owner","id"].
            const Json element = setup.revision > base->highest
                                     ? object
                                     : Json::array({setup.username, setup.setupId});
            // With the replace handler, invalid UTF-8 in a stored text becomes a replacement
            // character; the default handler would throw.
            changes += element.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        } else {
            list.push_back(std::move(object));
        }
    }
    if (base) {
        delta::answer(response, base->tag, changes + "]");
        return;
    }
    reply::json(response, 200, list);
}

void SetupEndpoints::marketSetups(Call &call, httplib::Response &response)
{
    listing_.reply(call.user->id, call.request, response);
}

void SetupEndpoints::carIcon(Call &call, httplib::Response &response)
{
    const auto car = call.fields.get("carname", limits::car);
    if (!car) {
        reply::error(response, ReplyShape::Object, 400, "The field \"carname\" is missing.");
        return;
    }
    reply::json(response, 200, {{"picture", brands_.pictureOf(*car)}});
}

void SetupEndpoints::save(Call &call, httplib::Response &response)
{
    const auto id = call.fields.get("id", limits::setupId);
    const auto userId = call.fields.get("user_id", limits::number);
    const auto track = call.fields.get("track", limits::track);
    const auto car = call.fields.get("car", limits::car);
    const auto name = call.fields.get("name", limits::setupName);
    const auto content = call.fields.get("content", limits::content);
    if (!id || !userId || !track || !car || !name || !content) {
        reply::error(response, ReplyShape::List, 400,
                     "A setup needs id, user_id, track, car, name and content, within their "
                     "length limits.");
        return;
    }
    // The field must repeat the session's id exactly as decimal text; the store is given the
    // session's id in any case.
    if (*userId != std::to_string(call.user->id)) {
        reply::error(response, ReplyShape::List, 403, "The user id does not match the session.");
        return;
    }
    const auto saved = setups_.save(call.user->id, SetupFields{*id, *name, *track, *car, *content});
    const auto &quota = setups_.quota();
    // Both quota cases note the refusal on the call before replying and leave early, so the cached
    // text is refreshed only after a setup was created or updated.
    switch (saved.result) {
    case SetupStore::SaveResult::OverSetupQuota:
        call.refusal = Metrics::Refusal::Quota;
        reply::error(response, ReplyShape::List, 403,
                     "You can keep at most " + std::to_string(quota.maxSetups) +
                         " setups published; take one offline first.");
        return;
    case SetupStore::SaveResult::OverByteQuota:
        call.refusal = Metrics::Refusal::Quota;
        reply::error(response, ReplyShape::List, 403,
                     "Your published setups can take at most " + mebibytes(quota.maxBytes) +
                         " in all; take some offline first.");
        return;
    case SetupStore::SaveResult::Created:
    case SetupStore::SaveResult::Updated:
        break;
    }
    // Makes the marketplace text now and not during someone's next listing. textOf() compares
    // revisions itself, so this saves that listing the work.
    listing_.refresh(saved.rowId);
    // A braced list of pairs that start with a string becomes an object, so this gives
    // [{"id":"...","result":"created"}].
    reply::json(
        response, 200,
        Json::array({{{"id", *id},
                      {"result",
                       saved.result == SetupStore::SaveResult::Created ? "created" : "updated"}}}));
}

void SetupEndpoints::remove(Call &call, httplib::Response &response)
{
    const auto id = call.fields.get("id", limits::setupId);
    if (!id) {
        reply::error(response, ReplyShape::Object, 400, "The field \"id\" is missing.");
        return;
    }
    const auto removed = setups_.remove(call.user->id, *id);
    if (!removed) {
        reply::error(response, ReplyShape::Object, 404, "You have no setup with this id.");
        return;
    }
    // The store returns the removed row's id, which is the cache's key. Listings take their keys
    // from the store, so dropping the text serves to free its share of the byte bound.
    listing_.drop(*removed);
    reply::json(response, 200, {{"id", *id}, {"result", "removed"}});
}

void SetupEndpoints::sharingInfo(Call &call, httplib::Response &response)
{
    const auto id = call.fields.get("id", limits::setupId);
    if (!id) {
        reply::error(response, ReplyShape::Object, 400, "The field \"id\" is missing.");
        return;
    }
    // This also serves as the ownership check: without a policy for this user and id the reply is
    // 404, before any logs are read.
    const auto policy = setups_.policy(call.user->id, *id);
    if (!policy) {
        reply::error(response, ReplyShape::Object, 404, "You have no setup with this id.");
        return;
    }
    Json files = Json::array();
    for (const auto &log : motec_.listForSetup(call.user->id, *id)) {
        Json file = Json::object();
        file["username"] = log.uploaderName;
        file["timestamp"] = Clock::readableUtc(log.uploadedAt);
        // This is the stored name, whereas getMotec.php gives the original one.
        file["filename"] = log.storedName;
        // Kept only after LapFigures checked it; null for a log sent without figures.
        file["laps"] = log.laps ? Json::parse(*log.laps) : Json(nullptr);
        files.push_back(std::move(file));
    }
    Json object = Json::object();
    object["borrowing_policy"] = *policy;
    object["motec_files"] = std::move(files);
    reply::json(response, 200, object);
}

void SetupEndpoints::setSharingInfo(Call &call, httplib::Response &response)
{
    const auto id = call.fields.get("id", limits::setupId);
    const auto policy = call.fields.get("borrowing_policy", limits::policy);
    // The policy is checked here, so an unknown word gets a 400 and never reaches the store.
    if (!id || !policy || !isPolicy(*policy)) {
        reply::error(response, ReplyShape::List, 400,
                     "Give the setup's id and a borrowing_policy of \"nobody\", \"friends\" or "
                     "\"everyone\".");
        return;
    }
    const auto changed = setups_.setPolicy(call.user->id, *id, *policy);
    if (!changed) {
        reply::error(response, ReplyShape::List, 404, "You have no setup with this id.");
        return;
    }
    // The cached text contains borrowing_policy, so a policy change needs a new text just as a
    // save does.
    listing_.refresh(*changed);
    reply::json(response, 200, Json::array({{{"id", *id}, {"borrowing_policy", *policy}}}));
}

} // namespace service
