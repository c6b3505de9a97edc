// Binds the endpoints to the HTTP server. Every POST endpoint takes the body the connection
// front received for it (a form or a multipart body, whole), checks the session token where
// the endpoint needs one, and turns any failure inside a handler into an error reply. The
// router also tells the front how each address's body is to be received.
#pragma once

#include "http/body_plan.h"
#include "http/form_fields.h"
#include "http/json_reply.h"
#include "http/received_body.h"
#include "support/metrics.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace service {

class AccountStore;
struct AuthenticatedUser;

struct Call {
    const FormFields &fields;
    const AuthenticatedUser *user; // set on endpoints that need a session
    ReceivedBody &body;
    const httplib::Request &request;
    // Set by a handler that refuses the request for a cause the metrics count.
    std::optional<Metrics::Refusal> refusal = std::nullopt;
};

class Router {
public:
    using Handler = std::function<void(Call &, httplib::Response &)>;
    using GetHandler = std::function<void(const httplib::Request &, httplib::Response &)>;
    using FilePathMaker = std::function<std::filesystem::path()>;

    // At most `concurrentUploads` uploads are stored at once (each once its body is whole
    // and its session checked); another one waits a moment for its turn and is then refused
    // as busy.
    Router(httplib::Server &server, AccountStore &accounts, Metrics &metrics,
           std::uint64_t maxUploadBytes, std::ptrdiff_t concurrentUploads);

    // An endpoint without session: POST /tuneshelf/{path}.
    void open(const std::string &path, ReplyShape shape, Handler handler);
    // An endpoint that needs the form field "token" of a live session.
    void withSession(const std::string &path, ReplyShape shape, Handler handler);
    // A multipart endpoint with one file part "file"; it needs the part "token".
    void upload(const std::string &path, FilePathMaker makeFilePath, Handler handler);
    void get(const std::string &pattern, GetHandler handler);

    // How the body of a request to a (decoded) path is received.
    BodyPlan plan(std::string_view method, std::string_view path) const;

private:
    void post(const std::string &path, ReplyShape shape, bool needsSession,
              const ReadLimits &limits, FilePathMaker makeFilePath, Handler handler);
    void servePost(const std::string &fullPath, ReplyShape shape, bool needsSession, bool takesFile,
                   const Handler &handler, const httplib::Request &request,
                   httplib::Response &response);

    httplib::Server &server_;
    AccountStore &accounts_;
    Metrics &metrics_;
    std::uint64_t maxUploadBytes_;
    std::unique_ptr<std::counting_semaphore<>> uploadSlots_;
    std::map<std::string, BodyPlan, std::less<>> plans_; // by the endpoint's full path
};

} // namespace service
