#include "http/body_receiver.h"

#include "http/field_limits.h"

#include <algorithm>
#include <cctype>

namespace service {

namespace {

// Room for the framing around the parts and the chunks: every byte of the body counts.
constexpr std::uint64_t framingBytes = 64 * 1024;
// A refused body is read on this far past its budget, and then cut.
constexpr std::uint64_t dropBytes = 16 * 1024 * 1024;

const char *const tooLarge = "The request is too large.";
const char *const busy = "The service is busy; please try again in a moment.";
const char *const notStored = "The file could not be stored.";

bool isMultipart(std::string_view contentType)
{
    constexpr std::string_view type = "multipart/form-data";
    return contentType.size() >= type.size() &&
           std::equal(type.begin(), type.end(), contentType.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

BodyReceiver::BodyReceiver(const RequestHead &head, BodyPlan plan, Budgets budgets)
    : plan_(std::move(plan))
{
    body_.route = plan_.route;
    body_.shape = plan_.shape;
    body_.memory = ByteBudget::Share(budgets.memory);
    body_.spool = ByteBudget::Share(budgets.spool);
    if (!head.problem.empty()) {
        body_.outcome = ReceivedBody::Outcome::Malformed;
        body_.problem = head.problem;
        finish(false);
        return;
    }
    if (head.chunked) {
        chunks_ = std::make_unique<ChunkDecoder>();
    } else {
        length_ = head.contentLength.value_or(0);
        if (*length_ > dropLimit()) {
            body_.outcome = ReceivedBody::Outcome::TooLarge;
            body_.problem = tooLarge;
            finish(false);
            return;
        }
    }
    body_.multipart = isMultipart(head.contentType);
    if (body_.multipart) {
        const std::string boundary = MultipartParser::boundaryOf(head.contentType);
        if (boundary.empty()) {
            refuse(ReceivedBody::Outcome::Malformed, "The multipart body could not be read.");
        } else {
            MultipartParser::Receiver &receiver = *this;
            parts_ = std::make_unique<MultipartParser>(boundary, receiver);
        }
    }
    if (length_ && *length_ == 0) {
        endOfBody();
    }
}

BodyReceiver::~BodyReceiver() = default;

std::uint64_t BodyReceiver::budget() const
{
    return plan_.limits.formBytes + plan_.limits.fileBytes + framingBytes;
}

std::uint64_t BodyReceiver::dropLimit() const
{
    return budget() + dropBytes;
}

std::optional<std::uint64_t> BodyReceiver::remaining() const
{
    if (!length_) {
        return std::nullopt;
    }
    return *length_ - received_;
}

std::size_t BodyReceiver::feed(std::string_view bytes)
{
    if (phase_ == Phase::Finished) {
        return 0;
    }
    bool ended = false;
    std::size_t consumed = 0;
    std::string_view data;
    if (chunks_) {
        decoded_.clear();
        const auto step = chunks_->decode(bytes, decoded_);
        consumed = step.consumed;
        received_ += consumed;
        if (step.status == ChunkDecoder::Status::Malformed) {
            // The body's end cannot be found: nothing more of the connection can be read.
            refuse(ReceivedBody::Outcome::Malformed, "The request body could not be read.");
            finish(false);
            return consumed;
        }
        data = decoded_;
        ended = step.status == ChunkDecoder::Status::Done;
    } else {
        consumed =
            static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), *length_ - received_));
        received_ += consumed;
        data = bytes.substr(0, consumed);
        ended = received_ == *length_;
    }
    if (received_ > budget()) {
        refuse(ReceivedBody::Outcome::TooLarge, tooLarge);
    }
    if (phase_ == Phase::Keeping) {
        keep(data);
    }
    if (ended) {
        endOfBody();
    } else if (phase_ == Phase::Dropping && received_ >= dropLimit()) {
        finish(false);
    }
    return consumed;
}

void BodyReceiver::keep(std::string_view data)
{
    if (data.empty()) {
        return;
    }
    if (parts_) {
        switch (parts_->feed(data)) {
        case MultipartParser::Status::Malformed:
            refuse(ReceivedBody::Outcome::Malformed, parts_->problem());
            break;
        case MultipartParser::Status::TooLarge:
            refuse(ReceivedBody::Outcome::TooLarge, parts_->problem());
            break;
        default:
            break; // Stopped: the refusal is made already
        }
        return;
    }
    const std::size_t size = body_.form.size() + data.size();
    if (size > plan_.limits.formBytes) {
        refuse(ReceivedBody::Outcome::TooLarge, tooLarge);
        return;
    }
    if (!body_.memory.growTo(size)) {
        refuse(ReceivedBody::Outcome::Busy, busy);
        return;
    }
    body_.form.append(data);
}

void BodyReceiver::endOfBody()
{
    if (phase_ == Phase::Keeping && parts_ && parts_->finish() != MultipartParser::Status::Done) {
        refuse(ReceivedBody::Outcome::Malformed, parts_->problem());
    }
    finish(true);
}

void BodyReceiver::refuse(ReceivedBody::Outcome outcome, std::string problem)
{
    if (phase_ != Phase::Keeping) {
        return; // the first refusal stands
    }
    body_.outcome = outcome;
    body_.problem = std::move(problem);
    body_.form = std::string();
    body_.fields = FormFields();
    body_.file.reset();
    partValue_ = std::string();
    body_.memory.release();
    body_.spool.release();
    phase_ = Phase::Dropping;
}

void BodyReceiver::finish(bool toEnd)
{
    phase_ = Phase::Finished;
    readToEnd_ = toEnd;
}

void BodyReceiver::cutForTime()
{
    if (phase_ == Phase::Finished) {
        return;
    }
    refuse(ReceivedBody::Outcome::TooSlow, "The request body did not arrive in time.");
    finish(false);
}

ReceivedBody BodyReceiver::take()
{
    return std::move(body_);
}

bool BodyReceiver::partBegins(const MultipartParser::Part &part)
{
    if (++partCount_ > limits::fieldCount) {
        refuse(ReceivedBody::Outcome::Malformed, "The request holds too many parts.");
        return false;
    }
    partName_ = part.name;
    partValue_.clear();
    inFile_ = false;
    if (part.fileName.empty()) {
        return true;
    }
    if (plan_.limits.fileBytes == 0 || part.name != "file" || body_.file || !plan_.makeFilePath) {
        refuse(ReceivedBody::Outcome::Malformed, "The request holds an unexpected file.");
        return false;
    }
    try {
        body_.file = std::make_unique<UploadFile>(plan_.makeFilePath());
    } catch (const std::exception &) {
        refuse(ReceivedBody::Outcome::Failed, notStored);
        return false;
    }
    body_.fileName = part.fileName;
    inFile_ = true;
    return true;
}

bool BodyReceiver::partData(std::string_view bytes)
{
    if (inFile_) {
        const std::uint64_t size = body_.file->size() + bytes.size();
        if (size > plan_.limits.fileBytes) {
            refuse(ReceivedBody::Outcome::TooLarge, tooLarge);
            return false;
        }
        if (!body_.spool.growTo(size)) {
            refuse(ReceivedBody::Outcome::Busy, busy);
            return false;
        }
        if (!body_.file->write(bytes)) {
            refuse(ReceivedBody::Outcome::Failed, notStored);
            return false;
        }
        return true;
    }
    plainBytes_ += bytes.size();
    if (plainBytes_ > plan_.limits.formBytes) {
        refuse(ReceivedBody::Outcome::TooLarge, tooLarge);
        return false;
    }
    if (!body_.memory.growTo(plainBytes_)) {
        refuse(ReceivedBody::Outcome::Busy, busy);
        return false;
    }
    partValue_.append(bytes);
    return true;
}

void BodyReceiver::partEnds()
{
    if (!inFile_) {
        body_.fields.set(partName_, std::move(partValue_));
    }
    partValue_ = std::string();
    inFile_ = false;
}

} // namespace service
