/*
 * Lets a session user list friend relations, ask for one and change one. Each handler reads its
 * fields, passes them to the store with the session user's id, and turns the store's outcome into
 * a reply. The store decides what is allowed; the code here only checks that the needed fields are
 * there and maps each outcome to a text. A refused request or change goes out with status 200, so
 * a client has to read "success" rather than the HTTP status.
 */
#include "endpoints/friend_endpoints.h"

#include "http/field_limits.h"
#include "store/authenticated_user.h"
#include "support/clock.h"
#include "support/whole_number.h"

#include <httplib.h>

namespace service {

namespace {

using Json = nlohmann::ordered_json;

// The reply of request.php and change.php: a list with one object whose first member is
// the number 0 when the request is refused, with the reason in "error".
void refuse(httplib::Response &response, const std::string &text)
{
    Json object = Json::object();
    // An ordered_json keeps the order of insertion, so "success" has to be set before "error" to
    // stay the first member.
    object["success"] = 0;
    object["error"] = text;
    reply::json(response, 200, Json::array({object}));
}

// The counterpart of refuse(): "success" is a number but the id is a string, so relation 42 gives
// [{"success":1,"id":"42"}].
void succeed(httplib::Response &response, std::int64_t relationId)
{
    Json object = Json::object();
    object["success"] = 1;
    object["id"] = std::to_string(relationId);
    reply::json(response, 200, Json::array({object}));
}

// An absent field gives nothing, so change() can wrap this around a field lookup and test the
// result once.
std::optional<std::int64_t> number(const std::optional<std::string> &text)
{
    if (!text) {
        return std::nullopt;
    }
    return wholeNumber<std::int64_t>(*text);
}

// request() calls this only for outcomes other than Stored. Stored is listed so that the switch
// names it, and it shares the last text with AlreadyRequested.
std::string requestRefusal(FriendStore::RequestOutcome outcome)
{
    switch (outcome) {
    case FriendStore::RequestOutcome::Self:
        return "You cannot request yourself.";
    case FriendStore::RequestOutcome::UnknownUser:
        return "There is no user with this name.";
    case FriendStore::RequestOutcome::AlreadyAsked:
        return "This user has already sent you a friend request.";
    case FriendStore::RequestOutcome::AlreadyFriends:
        return "You are already friends.";
    case FriendStore::RequestOutcome::AlreadyRequested:
    case FriendStore::RequestOutcome::Stored:
        break;
    }
    return "You've already requested this user.";
}

// As in requestRefusal(), the success value Changed is never passed by change(); the text after
// the switch is meant for BadStatus.
std::string changeRefusal(FriendStore::ChangeOutcome outcome)
{
    switch (outcome) {
    case FriendStore::ChangeOutcome::NotFound:
        return "There is no such friend relation.";
    case FriendStore::ChangeOutcome::NotAllowed:
        return "Only the asked user can accept a friend request.";
    case FriendStore::ChangeOutcome::AlreadyFriends:
        return "You are already friends.";
    case FriendStore::ChangeOutcome::AlreadyDeclined:
        return "This friend request was declined.";
    case FriendStore::ChangeOutcome::BadStatus:
    case FriendStore::ChangeOutcome::Changed:
        break;
    }
    return "The status must be 1 (accept) or 2 (decline or remove).";
}

} // namespace

FriendEndpoints::FriendEndpoints(FriendStore &friends) : friends_(friends) {}

void FriendEndpoints::registerOn(Router &router)
{
    router.withSession("friends/getFriends.php", ReplyShape::List,
                       [this](Call &call, httplib::Response &response) { list(call, response); });
    router.withSession(
        "friends/request.php", ReplyShape::List,
        [this](Call &call, httplib::Response &response) { request(call, response); });
    router.withSession("friends/change.php", ReplyShape::List,
                       [this](Call &call, httplib::Response &response) { change(call, response); });
}

void FriendEndpoints::list(Call &call, httplib::Response &response)
{
    Json list = Json::array();
    for (const auto &relation : friends_.list(call.user->id)) {
        Json object = Json::object();
        // Ids and the status go out as decimal strings, so a status of 1 is sent as "1".
        object["user_id"] = std::to_string(relation.otherUserId);
        object["id"] = std::to_string(relation.id);
        object["status"] = std::to_string(relation.status);
        object["username"] = relation.otherUsername;
        object["last_change"] = Clock::isoUtc(relation.lastChange);
        list.push_back(std::move(object));
    }
    reply::validatedJson(call.request, response, "friends1", list);
}

void FriendEndpoints::request(Call &call, httplib::Response &response)
{
    const auto username = call.fields.get("username", limits::username);
    if (!username) {
        refuse(response, "Please enter a user name.");
        return;
    }
    const auto result = friends_.request(call.user->id, *username);
    // The relation id is used only after Stored; other outcomes give just a text.
    if (result.outcome != FriendStore::RequestOutcome::Stored) {
        refuse(response, requestRefusal(result.outcome));
        return;
    }
    succeed(response, result.relationId);
}

void FriendEndpoints::change(Call &call, httplib::Response &response)
{
    const auto id = number(call.fields.get("id", limits::number));
    const auto status = number(call.fields.get("status", limits::number));
    // The range of the status is not checked here. A number such as 7 goes on to the store, and
    // its BadStatus outcome yields the text naming 1 and 2.
    if (!id || !status) {
        refuse(response, "A change needs the relation's id and the new status.");
        return;
    }
    const auto outcome = friends_.change(call.user->id, *id, *status);
    if (outcome != FriendStore::ChangeOutcome::Changed) {
        refuse(response, changeRefusal(outcome));
        return;
    }
    succeed(response, *id);
}

} // namespace service
