/*
 * Turns JSON values into replies, with a validator where asked, and shapes refusals to what each
 * client can read. The other functions go through json() or the same text conversion, so their
 * output is formatted alike.
 */
#include "http/json_reply.h"

#include "http/entity_tag.h"

#include <httplib.h>

namespace service::reply {

namespace {

std::string textOf(const nlohmann::ordered_json &body)
{
    // Compact output. Invalid UTF-8 is replaced with U+FFFD; the default handler would throw
    // instead.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

void json(httplib::Response &response, int status, const nlohmann::ordered_json &body)
{
    response.status = status;
    response.set_content(textOf(body), "application/json; charset=utf-8");
}

void validatedJson(const httplib::Request &request, httplib::Response &response,
                   std::string_view kind, const nlohmann::ordered_json &body)
{
    std::string text = textOf(body);
    // The digest covers the exact text to be sent, so any change in it, even in member order,
    // gives a new tag.
    if (validated(request, response, EntityTag(kind).add(text).weak())) {
        return;
    }
    response.status = 200;
    response.set_content(text, "application/json; charset=utf-8");
}

void denied(httplib::Response &response, ReplyShape shape)
{
    if (shape == ReplyShape::MessageObject) {
        json(response, 200, {{"message", "Please log in again."}});
        return;
    }
    json(response, 401,
         shape == ReplyShape::List ? nlohmann::ordered_json::array()
                                   : nlohmann::ordered_json::object());
}

void error(httplib::Response &response, ReplyShape shape, int status, const std::string &text)
{
    // For MessageObject the given status is dropped: a 403 goes out as 200 with the message.
    json(response, shape == ReplyShape::MessageObject ? 200 : status, {{"message", text}});
}

} // namespace service::reply
