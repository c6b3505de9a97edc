/*
 * Registers each POST address twice: in plans_, from which plan() tells how its body is to be
 * received, and with the HTTP server, whose handler ends in servePost(). That method works on the
 * body held by the current ConnectionStream: it decodes and checks the fields, authenticates,
 * takes an upload slot, syncs the file, runs the handler and compresses the reply. plans_ has no
 * lock, so every address has to be registered before other threads call plan(). GET addresses skip
 * these steps and get only a metrics label and a guard against exceptions.
 */
#include "http/router.h"

#include "http/connection_stream.h"
#include "http/field_limits.h"
#include "http/gzip.h"
#include "store/account_store.h"

#include <httplib.h>

#include <malloc.h>

#include <iostream>

namespace service {

namespace {

constexpr std::size_t largeReplyBytes = 4 * 1024 * 1024;
constexpr auto uploadSlotWait = std::chrono::seconds(2);
const char *const busyMessage = "The service is busy; please try again in a moment.";

// cpp-httplib reads a registered path as a regular expression, while a POST path here is meant
// literally. "/tuneshelf/a.b" becomes "/tuneshelf/a\.b"; unescaped, its dot would match any
// character.
std::string escapeForPattern(const std::string &path)
{
    static const std::string special = ".^$|()[]{}*+?\\";
    std::string pattern;
    for (const char c : path) {
        if (special.find(c) != std::string::npos) {
            pattern.push_back('\\');
        }
        pattern.push_back(c);
    }
    return pattern;
}

// The metrics' name of a GET address: the last path component before its pattern's first
// variable part ("icons" for "/resources/tuneshelf/icons/(...)\.png").
std::string labelOf(const std::string &pattern)
{
    // The dot is not among the cutting characters, so a plain "/x/list.json" is labelled
    // "list.json", while the escaped "/x/list\.json" is cut at the backslash and gives "list". A
    // pattern with nothing left, such as "/", becomes "root".
    std::string literal = pattern.substr(0, pattern.find_first_of("()[]\\?*+^$|{"));
    while (!literal.empty() && literal.back() == '/') {
        literal.pop_back();
    }
    const auto slash = literal.rfind('/');
    literal = slash == std::string::npos ? literal : literal.substr(slash + 1);
    return literal.empty() ? "root" : literal;
}

} // namespace

// concurrentUploads must not be negative, which a semaphore does not allow as its starting count;
// with 0 every upload is refused as busy.
Router::Router(httplib::Server &server, AccountStore &accounts, Metrics &metrics,
               std::uint64_t maxUploadBytes, std::ptrdiff_t concurrentUploads)
    : server_(server), accounts_(accounts), metrics_(metrics), maxUploadBytes_(maxUploadBytes),
      uploadSlots_(std::make_unique<std::counting_semaphore<>>(concurrentUploads))
{
}

void Router::open(const std::string &path, ReplyShape shape, Handler handler)
{
    post(path, shape, false, ReadLimits{limits::formBodyBytes, 0}, nullptr, std::move(handler));
}

void Router::withSession(const std::string &path, ReplyShape shape, Handler handler)
{
    post(path, shape, true, ReadLimits{limits::formBodyBytes, 0}, nullptr, std::move(handler));
}

void Router::upload(const std::string &path, FilePathMaker makeFilePath, Handler handler)
{
    // The non-zero file budget is what marks the address as taking a file in post(). With
    // maxUploadBytes_ at 0 its requests would pass without an upload slot.
    post(path, ReplyShape::Object, true, ReadLimits{limits::formBodyBytes, maxUploadBytes_},
         std::move(makeFilePath), std::move(handler));
}

void Router::get(const std::string &pattern, GetHandler handler)
{
    server_.Get(pattern, [pattern, label = labelOf(pattern), handler = std::move(handler)](
                             const httplib::Request &request, httplib::Response &response) {
        if (ConnectionStream *stream = ConnectionStream::current()) {
            stream->setEndpoint(label);
        }
        try {
            handler(request, response);
        } catch (const std::exception &error) {
            // The handler may have filled part of the reply before it threw, so both status and
            // body are set anew.
            std::cerr << "error serving " << pattern << ": " << error.what() << "\n";
            response.status = 500;
            response.set_content("", "text/plain");
        }
    });
}

BodyPlan Router::plan(std::string_view method, std::string_view path) const
{
    if (method == "POST") {
        // The map's transparent comparison lets the view be looked up without building a string.
        if (const auto found = plans_.find(path); found != plans_.end()) {
            return found->second;
        }
    }
    // Other methods and unknown paths still get a bounded form budget and no room for a file.
    BodyPlan plan;
    plan.limits = ReadLimits{limits::formBodyBytes, 0};
    return plan;
}

void Router::post(const std::string &path, ReplyShape shape, bool needsSession,
                  const ReadLimits &limits, FilePathMaker makeFilePath, Handler handler)
{
    const std::string fullPath = "/tuneshelf/" + path;
    // The path maker goes into the plan alone; servePost() only sees the file already made.
    plans_[fullPath] = BodyPlan{fullPath, limits, shape, std::move(makeFilePath)};
    const bool takesFile = limits.fileBytes != 0;
    // The content-reader form of a handler: cpp-httplib then reads no body of its own (the
    // front has received it).
    server_.Post(escapeForPattern(fullPath),
                 [this, fullPath, shape, needsSession, takesFile, handler = std::move(handler)](
                     const httplib::Request &request, httplib::Response &response,
                     const httplib::ContentReader &) {
                     // The handler keeps `this`, so the router has to live as long as the server
                     // may call it.
                     servePost(fullPath, shape, needsSession, takesFile, handler, request,
                               response);
                 });
}

void Router::servePost(const std::string &fullPath, ReplyShape shape, bool needsSession,
                       bool takesFile, const Handler &handler, const httplib::Request &request,
                       httplib::Response &response)
{
    ConnectionStream *stream = ConnectionStream::current();
    if (!stream || stream->body().route != fullPath) {
        // Received under another address's plan: its budget and its file are not this one's.
        reply::error(response, shape, 400, "The request could not be read.");
        return;
    }
    ReceivedBody &body = stream->body();
    // What the handler has not kept of an uploaded file goes before the reply does, not when
    // the connection takes its next request or closes.
    struct FileDrop {
        ReceivedBody &body;
        ~FileDrop() { body.file.reset(); }
    } fileDrop{body};
    try {
        // A multipart body arrives with its fields already split; a form arrives as raw text and
        // is decoded here. The handler then reads body.fields in both cases and finds body.form
        // empty.
        if (!body.multipart) {
            auto fields = FormFields::fromUrlEncoded(body.form, limits::fieldCount);
            if (!fields) {
                reply::error(response, shape, 400, "The request holds too many fields.");
                return;
            }
            body.fields = std::move(*fields);
            body.form = std::string();
        }
        // Checked before the token is looked up, so neither the account store nor a handler is
        // given invalid text from the fields or the file name.
        if (!body.fields.allValidUtf8() || !FormFields::isValidUtf8(body.fileName)) {
            reply::error(response, shape, 400, "The request is not valid UTF-8.");
            return;
        }
        // Declared outside the session check because Call points into it while the handler runs.
        std::optional<AuthenticatedUser> user;
        if (needsSession) {
            const std::string *token = body.fields.find("token");
            if (token) {
                user = accounts_.authenticate(*token);
            }
            // A missing token and one that is not accepted get the same reply.
            if (!user) {
                reply::denied(response, shape); // an upload is dropped unsynced
                return;
            }
        }
        // Uploads count against the slots only from here, once their body is whole and
        // their session known: a client that is slow to send holds none.
        if (takesFile && !uploadSlots_->try_acquire_for(uploadSlotWait)) {
            metrics_.countRefusal(Metrics::Refusal::Busy);
            reply::error(response, shape, 503, busyMessage);
            return;
        }
        // Gives the slot back on every way out, exceptions included, and does nothing where none
        // was taken. It has to come after the acquire, or a refused upload would release a slot it
        // never held.
        struct SlotRelease {
            std::counting_semaphore<> *slots;
            ~SlotRelease()
            {
                if (slots) {
                    slots->release();
                }
            }
        } slotRelease{takesFile ? uploadSlots_.get() : nullptr};
        // An upload address can be sent a body without a file part; it then reaches the handler
        // with body.file empty.
        if (body.file && !body.file->finish()) {
            reply::error(response, shape, 500, "The file could not be stored.");
            return;
        }
        Call call{body.fields, user ? &*user : nullptr, body, request};
        handler(call, response);
        if (call.refusal) {
            metrics_.countRefusal(*call.refusal);
        }
        if (response.body.size() >= largeReplyBytes) {
            // The handler's temporaries were about as large: give their pages back.
            malloc_trim(0);
        }
        // Comes last because it works on the finished reply; the size test above therefore sees
        // the uncompressed body.
        gzip::encodeReply(request, response);
    } catch (const std::exception &error) {
        // Leaving the try block has already released the slot; the file is dropped when this
        // function returns.
        std::cerr << "error serving " << fullPath << ": " << error.what() << "\n";
        reply::error(response, shape, 500, "The service failed; please try again.");
    }
}

} // namespace service
