#include "service_client.h"

#include <httplib.h>

#include <cctype>
#include <csignal>

namespace servicetest {

namespace {

// An exchange without a response gives the default Reply, whose status 0 cannot be mistaken for an
// HTTP status. Otherwise everything is copied out, so the Reply outlives the library's result.
Reply toReply(const httplib::Result &result)
{
    Reply reply;
    if (!result) {
        return reply;
    }
    reply.status = result->status;
    reply.contentType = result->get_header_value("Content-Type");
    reply.contentDisposition = result->get_header_value("Content-Disposition");
    reply.body = result->body;
    for (const auto &[name, value] : result->headers) {
        reply.headers.emplace_back(name, value);
    }
    return reply;
}

// Encodes byte by byte, so a UTF-8 character becomes one escape per byte: "a b&" gives "a+b%26",
// and the two bytes of "ü" give "%C3%BC".
std::string encodeComponent(const std::string &text)
{
    static const char *const hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // The unsigned value is needed twice: isalnum is undefined for negative arguments, and the
        // shift below must give an index from 0 to 15.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~' || c == '*') {
            out.push_back(c);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0x0f]);
        }
    }
    return out;
}

} // namespace

Json Reply::json() const
{
    // The last argument turns parse exceptions off, so a test can check for a discarded value
    // instead of catching.
    return Json::parse(body, nullptr, false);
}

std::string Reply::header(const std::string &name) const
{
    const auto lower = [](std::string text) {
        for (char &c : text) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    };
    for (const auto &[key, value] : headers) {
        if (lower(key) == lower(name)) {
            return value;
        }
    }
    return {};
}

void ServiceClient::setInflate(bool inflate)
{
    client_->set_decompress(inflate);
}

void ServiceClient::setKeepAlive(bool keepAlive)
{
    client_->set_keep_alive(keepAlive);
}

ServiceClient::ServiceClient(int port)
    : client_(std::make_unique<httplib::Client>("127.0.0.1", port))
{
    // A service that refuses a body unread closes the connection while it is sent.
    std::signal(SIGPIPE, SIG_IGN);
    client_->set_read_timeout(60, 0);
    client_->set_write_timeout(60, 0);
    client_->set_connection_timeout(10, 0);
}

// Defined here because the header only forward-declares httplib::Client, and unique_ptr needs the
// complete type to delete it.
ServiceClient::~ServiceClient() = default;

std::string ServiceClient::formEncode(const Fields &fields)
{
    std::string body;
    for (const auto &[name, value] : fields) {
        // Each field adds at least "=", so an empty body can only mean that this is the first
        // field.
        if (!body.empty()) {
            body += '&';
        }
        body += encodeComponent(name) + "=" + encodeComponent(value);
    }
    return body;
}

Reply ServiceClient::post(const std::string &path, const Fields &fields, const Fields &headers)
{
    return postRaw(path, formEncode(fields), "application/x-www-form-urlencoded; charset=utf-8",
                   headers);
}

Reply ServiceClient::postRaw(const std::string &path, const std::string &body,
                             const std::string &contentType, const Fields &headers)
{
    httplib::Headers extra;
    for (const auto &[name, value] : headers) {
        extra.emplace(name, value);
    }
    return toReply(client_->Post(path.c_str(), extra, body, contentType.c_str()));
}

Reply ServiceClient::get(const std::string &path, const Fields &headers)
{
    httplib::Headers extra;
    for (const auto &[name, value] : headers) {
        extra.emplace(name, value);
    }
    return toReply(client_->Get(path.c_str(), extra));
}

Reply ServiceClient::uploadMotec(const std::string &fileName, const std::string &bytes,
                                 const std::string &setupId, const std::string &userId,
                                 const std::string &token)
{
    return uploadParts("/tuneshelf/saveMotec.php", {{"file", bytes, fileName},
                                                    {"setup", setupId, ""},
                                                    {"user_id", userId, ""},
                                                    {"token", token, ""}});
}

Reply ServiceClient::uploadParts(const std::string &path, const std::vector<UploadPart> &parts)
{
    httplib::MultipartFormDataItems items;
    for (const auto &part : parts) {
        // The empty file name of a plain field also leaves its content type empty; file parts are
        // sent as raw bytes.
        items.push_back({part.name, part.content, part.fileName,
                         part.fileName.empty() ? "" : "application/octet-stream"});
    }
    return toReply(client_->Post(path.c_str(), items));
}

} // namespace servicetest
