/*
 * Answers the requests that log in, create an account, log out and list the versions; registerOn()
 * ties each path to its method. Login and account creation go through the same stages: check the
 * fields, ask a limiter keyed by the client's address, call the account store, and let its outcome
 * choose the reply. Their refusals are sent with status 200 and a "message", so a client knows
 * success by the other keys, such as "token".
 */
#include "endpoints/account_endpoints.h"

#include "http/client_address.h"
#include "http/field_limits.h"

#include <httplib.h>

#include <cctype>

namespace service {

namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out) {
        // The cast to unsigned char is needed: tolower() is undefined for most negative values,
        // which bytes above 127 become where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

const char *const busyMessage = "The service is busy; please try again in a moment.";

// A refusal of login.php or createAccount.php that passes with time.
void refuseForNow(httplib::Response &response, const std::string &message, int retryAfterSeconds)
{
    // The status stays 200 as for the other refusals; only the Retry-After header, in seconds,
    // marks this one as passing.
    reply::json(response, 200, {{"message", message}});
    response.set_header("Retry-After", std::to_string(retryAfterSeconds));
}

} // namespace

// Logins and new accounts have separate limiters, so using up one allowance leaves the other
// alone.
AccountEndpoints::AccountEndpoints(AccountStore &accounts, VersionTable &versions,
                                   const AddressLimits &limits)
    : accounts_(accounts), versions_(versions), trustedProxies_(limits.trustedProxies),
      logins_(limits.loginsPerMinute, std::chrono::minutes(1)),
      newAccounts_(limits.accountsPerHour, std::chrono::hours(1))
{
}

void AccountEndpoints::registerOn(Router &router)
{
    // The handlers capture this, so the object must stay in place for as long as the router may
    // call them.
    router.open("login.php", ReplyShape::MessageObject,
                [this](Call &call, httplib::Response &response) { login(call, response); });
    router.open("createAccount.php", ReplyShape::MessageObject,
                [this](Call &call, httplib::Response &response) { createAccount(call, response); });
    // The only path here registered with a session; logout() relies on that when it reads the
    // token field without testing it.
    router.withSession("logout.php", ReplyShape::Object,
                       [this](Call &call, httplib::Response &response) { logout(call, response); });
    router.open("getVersionInfo.php", ReplyShape::List,
                [this](Call &call, httplib::Response &response) { versionInfo(call, response); });
}

std::optional<std::string> AccountEndpoints::normalizedNewUsername(std::string_view name)
{
    // The length is counted in bytes, before anything else is looked at.
    if (name.size() < limits::usernameMinLength || name.size() > limits::usernameMaxLength) {
        return std::nullopt;
    }
    // Lower-casing comes first, so the test below needs only a to z: "Blue.Fox" becomes
    // "blue.fox", while "blue fox" is rejected for its space.
    std::string out = lowered(name);
    for (const char c : out) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!allowed) {
            return std::nullopt;
        }
    }
    return out;
}

void AccountEndpoints::login(Call &call, httplib::Response &response)
{
    const auto username = call.fields.get("username", limits::username);
    const auto password = call.fields.get("password", limits::password);
    // Answered before the limiter is asked, so an incomplete form does not count as an attempt.
    if (!username || !password) {
        reply::json(response, 200, {{"message", "Please enter your user name and password."}});
        return;
    }
    // Asked before the store, so an address over its limit never reaches accounts_.login().
    if (!logins_.allow(clientAddress(call.request, trustedProxies_))) {
        // The call is marked for rate and busy refusals only; a wrong password leaves the field
        // untouched.
        call.refusal = Metrics::Refusal::Rate;
        refuseForNow(response,
                     "Too many login attempts from your address; please wait a minute and try "
                     "again.",
                     60);
        return;
    }
    // Accounts are created under lower-case names, so the typed name must be lowered too, or
    // "Blue.Fox" would not match "blue.fox".
    const auto loggedIn = accounts_.login(lowered(*username), *password);
    switch (loggedIn.outcome) {
    case AccountStore::Outcome::Busy:
        call.refusal = Metrics::Refusal::Busy;
        refuseForNow(response, busyMessage, 5);
        return;
    case AccountStore::Outcome::Refused:
        // One message for both cases, so the reply does not tell which of the two was wrong.
        reply::json(response, 200, {{"message", "Wrong user name or password."}});
        return;
    case AccountStore::Outcome::Done:
        break;
    }
    reply::json(response, 200, {{"token", loggedIn.token}});
}

void AccountEndpoints::createAccount(Call &call, httplib::Response &response)
{
    // The raw field is read with find() here and for the password, so that each kind of bad input
    // can get its own message.
    const std::string *rawName = call.fields.find("username");
    const auto username = rawName ? normalizedNewUsername(*rawName) : std::nullopt;
    if (!username) {
        reply::json(response, 200,
                    {{"message", "A user name has 3 to 32 characters: letters, digits, "
                                 "\".\", \"_\" or \"-\"."}});
        return;
    }
    const std::string *password = call.fields.find("password");
    if (!password || password->empty()) {
        reply::json(response, 200, {{"message", "Please choose a password."}});
        return;
    }
    if (password->size() > limits::password.maxBytes) {
        reply::json(response, 200, {{"message", "The password is too long."}});
        return;
    }
    // Comes after the field checks, so a mistyped form does not use up the hourly allowance.
    if (!newAccounts_.allow(clientAddress(call.request, trustedProxies_))) {
        call.refusal = Metrics::Refusal::Rate;
        refuseForNow(response,
                     "Too many new accounts from your address; please try again in an hour.", 3600);
        return;
    }
    // Whether the name is free is learnt from this call's outcome; nothing looks it up beforehand.
    const auto created = accounts_.createAccount(*username, *password);
    switch (created.outcome) {
    case AccountStore::Outcome::Busy:
        call.refusal = Metrics::Refusal::Busy;
        refuseForNow(response, busyMessage, 5);
        return;
    case AccountStore::Outcome::Refused:
        reply::json(response, 200, {{"message", "This user name is already taken."}});
        return;
    case AccountStore::Outcome::Done:
        break;
    }
    // Returns the normalized name, which may differ in case from what was typed, and the id as a
    // string, not a number.
    reply::json(response, 200, {{"username", *username}, {"user_id", std::to_string(created.id)}});
}

void AccountEndpoints::logout(Call &call, httplib::Response &response)
{
    // The router has checked the token: its session ends here.
    if (!accounts_.logout(*call.fields.find("token"))) {
        // The shape matches the one registered for this path, so the client gets the kind of reply
        // it expects.
        reply::denied(response, ReplyShape::Object);
        return;
    }
    reply::json(response, 200, {{"result", "logged out"}});
}

void AccountEndpoints::versionInfo(Call &, httplib::Response &response)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &entry : versions_.list()) {
        // Each version becomes an object of its own with the version as its single key, and the
        // array keeps the order of list(). No versions give an empty array.
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // An entry without an end is sent as an explicit null, for example {"1.4": null}, so the
        // version still appears.
        object[entry.version] =
            entry.usableUntil ? nlohmann::ordered_json(*entry.usableUntil) : nullptr;
        list.push_back(std::move(object));
    }
    reply::json(response, 200, list);
}

} // namespace service
