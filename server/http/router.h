// Binds the endpoints to the HTTP server. Every POST endpoint reads its body through
// RequestReader, checks the session token where the endpoint needs one, and turns any
// failure inside a handler into an error reply.
#pragma once

#include "http/form_fields.h"
#include "http/json_reply.h"
#include "http/request_reader.h"
#include "store/account_store.h"

#include <functional>
#include <memory>
#include <semaphore>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace service {

struct Call {
    const FormFields &fields;
    const AuthenticatedUser *user; // set on endpoints that need a session
    RequestReader::Result &body;
    const httplib::Request &request;
};

class Router {
public:
    using Handler = std::function<void(Call &, httplib::Response &)>;
    using GetHandler = std::function<void(const httplib::Request &, httplib::Response &)>;

    // At most `concurrentUploads` uploads are received at once; another one waits a moment
    // for its turn and is then refused as busy.
    Router(httplib::Server &server, AccountStore &accounts, std::uint64_t maxUploadBytes,
           std::ptrdiff_t concurrentUploads);

    // An endpoint without session: POST /tuneshelf/{path}.
    void open(const std::string &path, ReplyShape shape, Handler handler);
    // An endpoint that needs the form field "token" of a live session.
    void withSession(const std::string &path, ReplyShape shape, Handler handler);
    // A multipart endpoint with one file part "file"; it needs the part "token".
    void upload(const std::string &path, RequestReader::FilePathMaker makeFilePath,
                Handler handler);
    void get(const std::string &pattern, GetHandler handler);

private:
    void post(const std::string &path, ReplyShape shape, bool needsSession,
              const ReadLimits &limits, RequestReader::FilePathMaker makeFilePath, Handler handler);

    httplib::Server &server_;
    AccountStore &accounts_;
    std::uint64_t maxUploadBytes_;
    std::unique_ptr<std::counting_semaphore<>> uploadSlots_;
};

} // namespace service
