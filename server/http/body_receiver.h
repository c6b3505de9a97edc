// Receives one request body for the connection front, a block of bytes at a time as they
// come off the socket: takes apart chunked framing, counts every byte (framing included)
// against the endpoint's budget, keeps a form in memory and writes a multipart body's file
// part to disk, refusing what is too large, malformed or beyond what the service can hold.
// A body somewhat over its budget is read on to its end and dropped, so that the refusal
// reaches the client on a clean connection; a body far over it is refused unread.
#pragma once

#include "http/body_plan.h"
#include "http/chunk_decoder.h"
#include "http/multipart_parser.h"
#include "http/received_body.h"
#include "http/request_head.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace service {

class BodyReceiver : private MultipartParser::Receiver {
public:
    struct Budgets {
        ByteBudget &memory; // arriving bodies kept in memory, all together
        ByteBudget &spool;  // arriving files on disk, all together
    };

    BodyReceiver(const RequestHead &head, BodyPlan plan, Budgets budgets);
    ~BodyReceiver() override;
    BodyReceiver(const BodyReceiver &) = delete;
    BodyReceiver &operator=(const BodyReceiver &) = delete;

    // Takes received bytes; returns how many of them belong to this body (the rest are the
    // next request's).
    std::size_t feed(std::string_view bytes);
    // True once nothing more is to be read: the body ended, or reading it stopped.
    bool finished() const { return phase_ == Phase::Finished; }
    // True when the body was read to its very end, so the connection can carry another
    // request.
    bool readToEnd() const { return readToEnd_; }
    // The body came too slowly: it is refused, and nothing more is read.
    void cutForTime();
    // The bytes received so far, framing included.
    std::uint64_t received() const { return received_; }
    // Whether a refusal was decided before any byte of the body came: nothing is read.
    bool refusedUnread() const { return finished() && !readToEnd_ && received_ == 0; }
    // The bytes of the body still to come, where its length is known.
    std::optional<std::uint64_t> remaining() const;

    // The body, once finished.
    ReceivedBody take();

private:
    enum class Phase { Keeping, Dropping, Finished };

    bool partBegins(const MultipartParser::Part &part) override;
    bool partData(std::string_view bytes) override;
    void partEnds() override;

    void keep(std::string_view data);
    void endOfBody();
    // Drops what was kept and reads on (to the drain limit) before the refusal is given.
    void refuse(ReceivedBody::Outcome outcome, std::string problem);
    void finish(bool toEnd);
    std::uint64_t budget() const;
    std::uint64_t dropLimit() const;

    BodyPlan plan_;
    ReceivedBody body_;
    std::optional<std::uint64_t> length_; // none: chunked
    std::unique_ptr<ChunkDecoder> chunks_;
    std::unique_ptr<MultipartParser> parts_;
    std::string decoded_; // one block's data out of its chunk framing
    Phase phase_ = Phase::Keeping;
    bool readToEnd_ = false;
    std::uint64_t received_ = 0;
    std::size_t partCount_ = 0;
    std::size_t plainBytes_ = 0;
    std::string partName_;
    std::string partValue_;
    bool inFile_ = false;
};

} // namespace service
