// Writing replies. Every JSON reply is UTF-8 with members in the order they were added.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace service {

// What a client expects from an endpoint: a JSON list, a JSON object, or (login and
// account creation) an object that must carry "message" on every failure, since for
// those a reply other than 200 would read as success.
enum class ReplyShape { List, Object, MessageObject };

namespace reply {

void json(httplib::Response &response, int status, const nlohmann::ordered_json &body);
// A 200 reply whose validator is a digest of its text (named by `kind`); 304 without a body
// when the request names that validator.
void validatedJson(const httplib::Request &request, httplib::Response &response,
                   std::string_view kind, const nlohmann::ordered_json &body);
// A request without a valid session token: 401 with the empty list or object.
void denied(httplib::Response &response, ReplyShape shape);
// A refused request: {"message": text}, with the status (200 for MessageObject).
void error(httplib::Response &response, ReplyShape shape, int status, const std::string &text);

} // namespace reply

} // namespace service
