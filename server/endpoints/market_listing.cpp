#include "endpoints/market_listing.h"

#include "http/entity_tag.h"
#include "http/list_delta.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace service {

namespace {

// Small enough to come from the allocator's arena, large enough for few writes.
constexpr std::size_t blockBytes = 64 * 1024;

// The bytes of a reply as a sequence of pieces (the list's brackets and commas, the setups'
// texts, or their compressed forms), handed out in blocks as the connection takes them.
class PieceStream {
public:
    // `texts` keep alive what the pieces point into; `head` and `tail` are bytes of the
    // stream's own, before and after the pieces.
    PieceStream(std::vector<std::shared_ptr<const MarketListing::Fragment>> texts, std::string head,
                std::string tail)
        : texts_(std::move(texts)), head_(std::move(head)), tail_(std::move(tail))
    {
    }

    // Called once the stream sits where it stays (the pieces point into it).
    void setPieces(std::vector<std::string_view> pieces)
    {
        pieces_.clear();
        pieces_.reserve(pieces.size() + 2);
        pieces_.push_back(head_);
        pieces_.insert(pieces_.end(), pieces.begin(), pieces.end());
        pieces_.push_back(tail_);
        length_ = 0;
        for (const auto piece : pieces_) {
            length_ += piece.size();
        }
    }

    std::size_t length() const { return length_; }
    std::size_t written() const { return written_; }
    std::vector<char> &block() { return block_; }

    // Copies the next bytes into `out`; returns how many.
    std::size_t fill(char *out, std::size_t room)
    {
        std::size_t n = 0;
        while (n < room && next_ < pieces_.size()) {
            const std::string_view piece = pieces_[next_];
            const std::size_t take = std::min(room - n, piece.size() - within_);
            std::memcpy(out + n, piece.data() + within_, take);
            n += take;
            within_ += take;
            if (within_ == piece.size()) {
                ++next_;
                within_ = 0;
            }
        }
        written_ += n;
        return n;
    }

private:
    std::vector<std::shared_ptr<const MarketListing::Fragment>> texts_;
    std::string head_;
    std::string tail_;
    std::vector<std::string_view> pieces_;
    std::size_t length_ = 0;
    std::size_t written_ = 0;
    std::size_t next_ = 0;
    std::size_t within_ = 0;
    std::vector<char> block_;
};

// The list's own bytes, compressed as pieces of the stream.
struct Punctuation {
    gzip::Piece open = gzip::piece("[");
    gzip::Piece comma = gzip::piece(",");
    gzip::Piece close = gzip::lastPiece("]");
};

const Punctuation &punctuation()
{
    static const Punctuation marks;
    return marks;
}

} // namespace

MarketListing::MarketListing(SetupStore &setups, std::size_t maxBytes)
    : setups_(setups), maxBytes_(maxBytes)
{
}

nlohmann::ordered_json MarketListing::object(const StoredSetup &setup)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["content"] = setup.content;
    object["id"] = setup.setupId;
    object["name"] = setup.name;
    object["track"] = setup.track;
    object["username"] = setup.username;
    object["borrowing_policy"] = setup.borrowingPolicy;
    return object;
}

std::string MarketListing::objectText(const StoredSetup &setup)
{
    return object(setup).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string MarketListing::tagOf(const std::vector<SetupKey> &keys)
{
    // The rows, their revisions, owners and identifiers: what the texts are made from; and
    // in the clear, the highest revision among them, from which a later list can be given
    // as what changed since.
    std::int64_t highest = 0;
    for (const auto &key : keys) {
        highest = std::max(highest, key.revision);
    }
    EntityTag tag(delta::kindWithRevision(tagKind, highest));
    for (const auto &key : keys) {
        tag.add(key.rowId).add(key.revision).add(key.ownerId).add(key.setupId);
    }
    return tag.weak();
}

MarketListing::Text MarketListing::fragmentOf(const StoredSetup &setup)
{
    std::string text = objectText(setup);
    gzip::Piece packed = gzip::piece(text);
    return std::make_shared<const Fragment>(Fragment{std::move(text), std::move(packed)});
}

void MarketListing::keep(const StoredSetup &setup, const Text &text)
{
    const auto sizeOf = [](const Text &t) { return t->text.size() + t->packed.deflated.size(); };
    std::unique_lock lock(mutex_);
    auto &entry = entries_[setup.rowId];
    if (entry.text && entry.revision > setup.revision) {
        return; // a newer text is kept already
    }
    if (entry.text) {
        bytes_ -= sizeOf(entry.text);
    }
    if (bytes_ + sizeOf(text) > maxBytes_) {
        // Over the bound the texts are made anew; the bound only matters on huge services.
        entries_.clear();
        bytes_ = 0;
        return;
    }
    entry = Entry{setup.revision, text};
    bytes_ += sizeOf(text);
}

void MarketListing::refresh(std::int64_t rowId)
{
    if (const auto setup = setups_.fetch(rowId)) {
        keep(*setup, fragmentOf(*setup));
    }
}

void MarketListing::drop(std::int64_t rowId)
{
    std::unique_lock lock(mutex_);
    const auto found = entries_.find(rowId);
    if (found != entries_.end()) {
        bytes_ -= found->second.text->text.size() + found->second.text->packed.deflated.size();
        entries_.erase(found);
    }
}

MarketListing::Text MarketListing::textOf(const SetupKey &key)
{
    {
        std::shared_lock lock(mutex_);
        const auto found = entries_.find(key.rowId);
        if (found != entries_.end() && found->second.revision == key.revision) {
            return found->second.text;
        }
    }
    const auto setup = setups_.fetch(key.rowId);
    if (!setup) {
        return nullptr; // taken offline since the keys were read
    }
    auto text = fragmentOf(*setup);
    keep(*setup, text);
    return text;
}

bool MarketListing::replyWithChanges(const std::vector<SetupKey> &keys,
                                     const httplib::Request &request, httplib::Response &response)
{
    const auto base = delta::baseOf(request, tagKind);
    if (!base) {
        return false;
    }
    std::string body = "[";
    for (const auto &key : keys) {
        if (body.size() > 1) {
            body += ',';
        }
        if (key.revision > base->highest) {
            const Text text = textOf(key);
            if (!text) {
                return false; // taken offline meanwhile: the whole list tells it right
            }
            body += text->text;
        } else {
            body += nlohmann::json::array({key.ownerName, key.setupId})
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    body += ']';
    delta::answer(response, base->tag, body);
    return true;
}

void MarketListing::reply(std::int64_t viewerId, const httplib::Request &request,
                          httplib::Response &response)
{
    const auto keys = setups_.listMarketKeys(viewerId);
    if (reply::validated(request, response, tagOf(keys))) {
        return;
    }
    if (replyWithChanges(keys, request, response)) {
        return;
    }
    std::vector<Text> texts;
    texts.reserve(keys.size());
    for (const auto &key : keys) {
        if (auto text = textOf(key)) {
            texts.push_back(std::move(text));
        }
    }

    std::vector<std::string_view> pieces;
    pieces.reserve(texts.size() * 2 + 2);
    std::shared_ptr<PieceStream> stream;
    if (gzip::accepted(request)) {
        // One gzip member: the header, the compressed pieces, and a trailer whose CRC is
        // combined from the pieces' own.
        const Punctuation &marks = punctuation();
        std::uint32_t crc = marks.open.crc;
        std::uint64_t length = marks.open.length;
        pieces.push_back(marks.open.deflated);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) {
                pieces.push_back(marks.comma.deflated);
                crc = gzip::followedBy(crc, marks.comma);
                length += marks.comma.length;
            }
            const gzip::Piece &packed = texts[i]->packed;
            pieces.push_back(packed.deflated);
            crc = gzip::followedBy(crc, packed);
            length += packed.length;
        }
        pieces.push_back(marks.close.deflated);
        crc = gzip::followedBy(crc, marks.close);
        length += marks.close.length;
        stream = std::make_shared<PieceStream>(std::move(texts), gzip::header(),
                                               gzip::trailer(crc, length));
        response.set_header("Content-Encoding", "gzip");
    } else {
        static constexpr std::string_view comma = ",";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) {
                pieces.push_back(comma);
            }
            pieces.push_back(texts[i]->text);
        }
        stream = std::make_shared<PieceStream>(std::move(texts), "[", "]");
    }
    stream->setPieces(std::move(pieces));

    response.status = 200;
    response.set_content_provider(
        stream->length(), "application/json; charset=utf-8",
        [stream](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
            if (offset != stream->written()) {
                return false;
            }
            auto &block = stream->block();
            block.resize(blockBytes);
            const std::size_t n = stream->fill(block.data(), std::min(length, block.size()));
            return n > 0 && sink.write(block.data(), n);
        });
}

} // namespace service
