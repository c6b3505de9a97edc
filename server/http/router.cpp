#include "http/router.h"

#include "http/field_limits.h"
#include "http/gzip.h"

#include <httplib.h>

#include <malloc.h>

#include <iostream>

namespace service {

namespace {

constexpr std::size_t largeReplyBytes = 4 * 1024 * 1024;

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

constexpr auto uploadSlotWait = std::chrono::seconds(2);

} // namespace

Router::Router(httplib::Server &server, AccountStore &accounts, std::uint64_t maxUploadBytes,
               std::ptrdiff_t concurrentUploads)
    : server_(server), accounts_(accounts), maxUploadBytes_(maxUploadBytes),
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

void Router::upload(const std::string &path, RequestReader::FilePathMaker makeFilePath,
                    Handler handler)
{
    post(path, ReplyShape::Object, true, ReadLimits{limits::formBodyBytes, maxUploadBytes_},
         std::move(makeFilePath), std::move(handler));
}

void Router::get(const std::string &pattern, GetHandler handler)
{
    server_.Get(pattern, [pattern, handler = std::move(handler)](const httplib::Request &request,
                                                                 httplib::Response &response) {
        try {
            handler(request, response);
        } catch (const std::exception &error) {
            std::cerr << "error serving " << pattern << ": " << error.what() << "\n";
            response.status = 500;
            response.set_content("", "text/plain");
        }
    });
}

void Router::post(const std::string &path, ReplyShape shape, bool needsSession,
                  const ReadLimits &limits, RequestReader::FilePathMaker makeFilePath,
                  Handler handler)
{
    const std::string fullPath = "/tuneshelf/" + path;
    server_.Post(
        escapeForPattern(fullPath),
        [this, fullPath, shape, needsSession, limits, makeFilePath = std::move(makeFilePath),
         handler = std::move(handler)](const httplib::Request &request, httplib::Response &response,
                                       const httplib::ContentReader &reader) {
            const bool takesFile = limits.fileBytes != 0;
            if (takesFile && !uploadSlots_->try_acquire_for(uploadSlotWait)) {
                reply::error(response, shape, 503,
                             "The service is busy; please try again in a moment.");
                return;
            }
            struct SlotRelease {
                std::counting_semaphore<> *slots;
                ~SlotRelease()
                {
                    if (slots) {
                        slots->release();
                    }
                }
            } slotRelease{takesFile ? uploadSlots_.get() : nullptr};
            try {
                auto body = RequestReader::read(request, response, reader, limits, makeFilePath);
                response.status = -1;
                switch (body.outcome) {
                case RequestReader::Outcome::TooLarge:
                    reply::error(response, shape, 413, body.problem);
                    return;
                case RequestReader::Outcome::Malformed:
                    reply::error(response, shape, 400, body.problem);
                    return;
                case RequestReader::Outcome::Ok:
                    break;
                }
                std::optional<AuthenticatedUser> user;
                if (needsSession) {
                    const std::string *token = body.fields.find("token");
                    if (token) {
                        user = accounts_.authenticate(*token);
                    }
                    if (!user) {
                        reply::denied(response, shape); // an upload is dropped unsynced
                        return;
                    }
                }
                if (body.file && !body.file->finish()) {
                    reply::error(response, shape, 500, "The file could not be stored.");
                    return;
                }
                Call call{body.fields, user ? &*user : nullptr, body, request};
                handler(call, response);
                if (response.body.size() >= largeReplyBytes) {
                    // The handler's temporaries were about as large: give their pages back.
                    malloc_trim(0);
                }
                gzip::encodeReply(request, response);
            } catch (const std::exception &error) {
                std::cerr << "error serving " << fullPath << ": " << error.what() << "\n";
                reply::error(response, shape, 500, "The service failed; please try again.");
            }
        });
}

} // namespace service
