// Reads the body of a POST: a form ("application/x-www-form-urlencoded") or a multipart
// form whose plain parts become fields and whose one file part, where the endpoint takes
// a file, is streamed to disk under a name the service made. Bodies beyond the limits
// are refused without being kept.
#pragma once

#include "http/form_fields.h"
#include "http/upload_file.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace httplib {
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

namespace service {

struct ReadLimits {
    std::size_t formBytes = 0;   // the form body, or all plain parts together
    std::uint64_t fileBytes = 0; // the file part; 0 where the endpoint takes no file
};

class RequestReader {
public:
    enum class Outcome { Ok, TooLarge, Malformed };

    struct Result {
        Outcome outcome = Outcome::Ok;
        std::string problem; // why a request was refused, for its reply
        FormFields fields;
        // Written whole but not yet synced, when the body had one: the caller syncs it with
        // finish() once the request is known to be allowed, or drops it.
        std::unique_ptr<UploadFile> file;
        std::string fileName; // the file part's own name
    };

    using FilePathMaker = std::function<std::filesystem::path()>;

    static Result read(const httplib::Request &request, httplib::Response &response,
                       const httplib::ContentReader &reader, const ReadLimits &limits,
                       const FilePathMaker &makeFilePath);

private:
    static Result readForm(const httplib::ContentReader &reader, const ReadLimits &limits);
    static Result readMultipart(httplib::Response &response, const httplib::ContentReader &reader,
                                const ReadLimits &limits, const FilePathMaker &makeFilePath);
};

} // namespace service
