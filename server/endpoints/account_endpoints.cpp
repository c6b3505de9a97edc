#include "endpoints/account_endpoints.h"

#include "http/field_limits.h"

#include <httplib.h>

#include <cctype>

namespace service {

namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace

AccountEndpoints::AccountEndpoints(AccountStore &accounts, VersionTable &versions)
    : accounts_(accounts), versions_(versions)
{
}

void AccountEndpoints::registerOn(Router &router)
{
    router.open("login.php", ReplyShape::MessageObject,
                [this](Call &call, httplib::Response &response) { login(call, response); });
    router.open("createAccount.php", ReplyShape::MessageObject,
                [this](Call &call, httplib::Response &response) { createAccount(call, response); });
    router.open("getVersionInfo.php", ReplyShape::List,
                [this](Call &call, httplib::Response &response) { versionInfo(call, response); });
}

std::optional<std::string> AccountEndpoints::normalizedNewUsername(std::string_view name)
{
    if (name.size() < limits::usernameMinLength || name.size() > limits::usernameMaxLength) {
        return std::nullopt;
    }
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
    if (!username || !password) {
        reply::json(response, 200, {{"message", "Please enter your user name and password."}});
        return;
    }
    const auto token = accounts_.login(lowered(*username), *password);
    if (!token) {
        reply::json(response, 200, {{"message", "Wrong user name or password."}});
        return;
    }
    reply::json(response, 200, {{"token", *token}});
}

void AccountEndpoints::createAccount(Call &call, httplib::Response &response)
{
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
    const auto id = accounts_.createAccount(*username, *password);
    if (!id) {
        reply::json(response, 200, {{"message", "This user name is already taken."}});
        return;
    }
    reply::json(response, 200, {{"username", *username}, {"user_id", std::to_string(*id)}});
}

void AccountEndpoints::versionInfo(Call &, httplib::Response &response)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &entry : versions_.list()) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        object[entry.version] =
            entry.usableUntil ? nlohmann::ordered_json(*entry.usableUntil) : nullptr;
        list.push_back(std::move(object));
    }
    reply::json(response, 200, list);
}

} // namespace service
