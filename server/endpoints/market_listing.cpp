#include "endpoints/market_listing.h"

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

// "[" text "," text ... "]", handed out in blocks as the connection takes them.
class ListStream {
public:
    explicit ListStream(std::vector<std::shared_ptr<const std::string>> texts)
        : texts_(std::move(texts))
    {
        length_ = 2 + (texts_.empty() ? 0 : texts_.size() - 1);
        for (const auto &text : texts_) {
            length_ += text->size();
        }
    }

    std::size_t length() const { return length_; }
    std::size_t written() const { return written_; }
    std::vector<char> &block() { return block_; }

    // Copies the next bytes into `out`; returns how many.
    std::size_t fill(char *out, std::size_t room)
    {
        std::size_t n = 0;
        while (n < room && written_ + n < length_) {
            if (written_ + n == 0) {
                out[n++] = '[';
                continue;
            }
            if (next_ == texts_.size()) {
                out[n++] = ']';
                continue;
            }
            const std::string &text = *texts_[next_];
            if (within_ == 0 && needComma_) {
                out[n++] = ',';
                needComma_ = false;
                continue;
            }
            const std::size_t take = std::min(room - n, text.size() - within_);
            std::memcpy(out + n, text.data() + within_, take);
            n += take;
            within_ += take;
            if (within_ == text.size()) {
                ++next_;
                within_ = 0;
                needComma_ = true;
            }
        }
        written_ += n;
        return n;
    }

private:
    std::vector<std::shared_ptr<const std::string>> texts_;
    std::size_t length_ = 0;
    std::size_t written_ = 0;
    std::size_t next_ = 0;
    std::size_t within_ = 0;
    bool needComma_ = false;
    std::vector<char> block_;
};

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

void MarketListing::keep(const StoredSetup &setup, const Text &text)
{
    std::unique_lock lock(mutex_);
    auto &entry = entries_[setup.rowId];
    if (entry.text && entry.revision > setup.revision) {
        return; // a newer text is kept already
    }
    if (entry.text) {
        bytes_ -= entry.text->size();
    }
    if (bytes_ + text->size() > maxBytes_) {
        // Over the bound the texts are made anew; the bound only matters on huge services.
        entries_.clear();
        bytes_ = 0;
        return;
    }
    entry = Entry{setup.revision, text};
    bytes_ += text->size();
}

void MarketListing::refresh(std::int64_t rowId)
{
    if (const auto setup = setups_.fetch(rowId)) {
        keep(*setup, std::make_shared<const std::string>(objectText(*setup)));
    }
}

void MarketListing::drop(std::int64_t rowId)
{
    std::unique_lock lock(mutex_);
    const auto found = entries_.find(rowId);
    if (found != entries_.end()) {
        bytes_ -= found->second.text->size();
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
    auto text = std::make_shared<const std::string>(objectText(*setup));
    keep(*setup, text);
    return text;
}

void MarketListing::reply(std::int64_t viewerId, httplib::Response &response)
{
    std::vector<Text> texts;
    for (const auto &key : setups_.listMarketKeys(viewerId)) {
        if (auto text = textOf(key)) {
            texts.push_back(std::move(text));
        }
    }
    auto stream = std::make_shared<ListStream>(std::move(texts));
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
