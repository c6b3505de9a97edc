/*
 * Reads a request body through the HTTP library's content reader into form fields and at most one
 * file, or returns the reason for refusing it. read() rejects a hopeless declared length, sets the
 * stream's limit and then picks readForm() or readMultipart(). Both count bytes as they arrive
 * and, once over a limit, go on reading without storing, up to drainCap(). Last, the connection
 * stream's own count and cut-off override whatever the reader concluded.
 */
#include "http/request_reader.h"

#include "http/connection_stream.h"
#include "http/field_limits.h"
#include "http/whole_number.h"

#include <httplib.h>

#include <limits>
#include <optional>

namespace service {

namespace {

// Room for the framing around the parts and the chunks. Every byte of the body counts,
// framing included: the connection's stream counts them as they arrive.
constexpr std::uint64_t framingBytes = 64 * 1024;
// A body somewhat over its limit is read to its end and dropped, so that the refusal
// reaches the client on a clean connection; a body far over it is refused unread.
constexpr std::uint64_t drainBytes = 16 * 1024 * 1024;

std::uint64_t bodyCap(const ReadLimits &limits)
{
    return limits.formBytes + limits.fileBytes + framingBytes;
}

// With 1 MiB for the form and no file, bodyCap() is 1 MiB + 64 KiB and this is 17 MiB + 64 KiB. A
// 5 MiB body is then read and dropped, while a declared 20 MiB is refused at once.
std::uint64_t drainCap(const ReadLimits &limits)
{
    return bodyCap(limits) + drainBytes;
}

// No value means no header. A length that cannot be parsed becomes the largest number, so read()
// refuses it as too large.
std::optional<std::uint64_t> declaredLength(const httplib::Request &request)
{
    if (!request.has_header("Content-Length")) {
        return std::nullopt;
    }
    const std::string text = request.get_header_value("Content-Length");
    return wholeNumber<std::uint64_t>(text).value_or(std::numeric_limits<std::uint64_t>::max());
}

RequestReader::Result refused(RequestReader::Outcome outcome, std::string problem)
{
    RequestReader::Result result;
    result.outcome = outcome;
    result.problem = std::move(problem);
    return result;
}

// The body as it came over the connection, framing included: too large, too slow, or fine.
std::optional<RequestReader::Result> refusedByStream(const ReadLimits &limits)
{
    // There may be no current stream; the reader's result then stands alone.
    const ConnectionStream *stream = ConnectionStream::current();
    if (!stream) {
        return std::nullopt;
    }
    if (stream->bodyBytesRead() > bodyCap(limits)) {
        return refused(RequestReader::Outcome::TooLarge, "The request is too large.");
    }
    if (stream->bodyCutOff()) {
        return refused(RequestReader::Outcome::Malformed,
                       "The request body did not arrive in time.");
    }
    return std::nullopt;
}

} // namespace

RequestReader::Result RequestReader::read(const httplib::Request &request,
                                          httplib::Response &response,
                                          const httplib::ContentReader &reader,
                                          const ReadLimits &limits,
                                          const FilePathMaker &makeFilePath)
{
    const auto length = declaredLength(request);
    if (length && *length > drainCap(limits)) {
        return refused(Outcome::TooLarge, "The request is too large.");
    }
    if (ConnectionStream *stream = ConnectionStream::current()) {
        stream->setBodyLimit(drainCap(limits));
    }
    Result result = request.is_multipart_form_data()
                        ? readMultipart(response, reader, limits, makeFilePath)
                        : readForm(reader, limits);
    // Checked after reading, because a body cut off for time looks to the reader like any broken
    // one; the stream knows the real reason.
    if (auto byStream = refusedByStream(limits)) {
        return std::move(*byStream);
    }
    return result;
}

RequestReader::Result RequestReader::readForm(const httplib::ContentReader &reader,
                                              const ReadLimits &limits)
{
    std::string body;
    bool tooLarge = false;
    std::uint64_t totalBytes = 0;
    const bool complete = reader([&](const char *data, std::size_t size) {
        totalBytes += size;
        if (totalBytes > limits.formBytes) {
            // Frees what was collected and goes on only to drain; returning false past drainCap()
            // makes the reader stop.
            tooLarge = true;
            body.clear();
            return totalBytes <= drainCap(limits);
        }
        body.append(data, size);
        return true;
    });
    // Tested before `complete`, since stopping at drainCap() also leaves the body incomplete and
    // would be reported as unreadable.
    if (tooLarge) {
        return refused(Outcome::TooLarge, "The request is too large.");
    }
    if (!complete) {
        return refused(Outcome::Malformed, "The request body could not be read.");
    }
    auto fields = FormFields::fromUrlEncoded(body, limits::fieldCount);
    if (!fields) {
        return refused(Outcome::Malformed, "The request holds too many fields.");
    }
    Result result;
    result.fields = std::move(*fields);
    if (!result.fields.allValidUtf8()) {
        return refused(Outcome::Malformed, "The request is not valid UTF-8.");
    }
    return result;
}

// The reader calls the first callback at the head of each part and the second with pieces of its
// content. The state of the current part lives in the locals that both share.
RequestReader::Result RequestReader::readMultipart(httplib::Response &response,
                                                   const httplib::ContentReader &reader,
                                                   const ReadLimits &limits,
                                                   const FilePathMaker &makeFilePath)
{
    Result result;
    std::string partName;
    std::string partValue;
    bool inPart = false;
    bool inFile = false;
    std::size_t plainBytes = 0;
    std::uint64_t totalBytes = 0;
    bool tooLarge = false;
    std::size_t parts = 0;
    std::string malformed;

    // Nothing signals the end of a part, so this runs when the next one begins and once more after
    // the reader returns. A file part leaves no field, as its bytes are already on disk.
    const auto finishPart = [&] {
        if (inPart && !inFile) {
            result.fields.set(partName, std::move(partValue));
        }
        partValue.clear();
        inPart = false;
        inFile = false;
    };

    const bool complete = reader(
        [&](const httplib::MultipartFormData &part) {
            finishPart();
            // File parts count towards the cap as well as plain ones.
            if (++parts > limits::fieldCount) {
                malformed = "The request holds too many parts.";
                return false;
            }
            inPart = true;
            partName = part.name;
            // Once the request is too large, a further file is neither checked nor created; its
            // bytes are just drained.
            if (tooLarge || part.filename.empty()) {
                return true;
            }
            // A fileBytes of 0 means the endpoint takes no file. Otherwise exactly one is allowed,
            // and its part must be named "file".
            if (limits.fileBytes == 0 || part.name != "file" || result.file) {
                malformed = "The request holds an unexpected file.";
                return false;
            }
            inFile = true;
            result.fileName = part.filename;
            result.file = std::make_unique<UploadFile>(makeFilePath());
            return true;
        },
        [&](const char *data, std::size_t size) {
            totalBytes += size;
            if (totalBytes > drainCap(limits)) {
                tooLarge = true;
                return false;
            }
            if (tooLarge) {
                return true; // dropping the rest
            }
            if (inFile) {
                // Tested before writing, so the file never grows past its limit; a file of exactly
                // fileBytes passes.
                if (result.file->size() + size > limits.fileBytes) {
                    tooLarge = true;
                    result.file->discard();
                    return true;
                }
                return result.file->write(std::string_view(data, size));
            }
            // The sum runs over all plain parts and is not reset between them: with a limit of
            // 1000, parts of 600 and 500 bytes are refused together.
            plainBytes += size;
            if (plainBytes > limits.formBytes) {
                tooLarge = true;
                partValue.clear();
                return true;
            }
            partValue.append(data, size);
            return true;
        });
    finishPart();

    // The order matters: a callback that returns false also makes `complete` false, so the
    // specific reasons come before the general one. The library itself sets 413 when its own
    // payload limit is passed.
    if (tooLarge || response.status == 413) {
        return refused(Outcome::TooLarge, "The request is too large.");
    }
    if (!malformed.empty()) {
        return refused(Outcome::Malformed, malformed);
    }
    if (!complete) {
        return refused(Outcome::Malformed, "The multipart body could not be read.");
    }
    // The file name is kept outside the fields, so it needs a check of its own.
    if (!result.fields.allValidUtf8() || !FormFields::isValidUtf8(result.fileName)) {
        return refused(Outcome::Malformed, "The request is not valid UTF-8.");
    }
    return result;
}

} // namespace service
