// The marketplace reply, assembled from each setup's JSON object text. The text is made
// once, when the setup is saved or its policy changes (or on its first listing after a
// start), and kept with the setup's revision, plain and compressed on its own (see
// gzip.h); a listing whose revision differs makes it anew. A reply then costs one query
// for the visible setups' keys and the copying of their texts, which are streamed to the
// client in blocks: no reply-sized buffer is ever built, compressed or not.
//
// The reply's validator is made from those keys, so a request that names it is answered
// "not modified" after the one query. It also carries the highest revision of the list's
// setups: a client that keeps that list and takes the changes alone (see list_delta.h) is
// sent the whole objects only of setups changed after it, the others by owner and
// identifier. Revisions come from one counter for all setups, so that number tells, on
// any instance, which of the list's setups the client already holds as they are now.
#pragma once

#include "http/gzip.h"
#include "store/setup_store.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace service {

class MarketListing {
public:
    explicit MarketListing(SetupStore &setups, std::size_t maxBytes = 512ULL * 1024 * 1024);

    // A setup as the client reads it, the members in the order in which it reads them; and
    // the same object as text.
    static nlohmann::ordered_json object(const StoredSetup &setup);
    static std::string objectText(const StoredSetup &setup);
    // The validator of a marketplace list of these setups.
    static std::string tagOf(const std::vector<SetupKey> &keys);

    // Makes the setup's text anew after a change.
    void refresh(std::int64_t rowId);
    // Forgets a setup that was taken offline.
    void drop(std::int64_t rowId);
    // Answers with the viewer's marketplace list.
    void reply(std::int64_t viewerId, const httplib::Request &request, httplib::Response &response);

    // A setup's text, plain and compressed.
    struct Fragment {
        std::string text;
        gzip::Piece packed;
    };

private:
    using Text = std::shared_ptr<const Fragment>;
    struct Entry {
        std::int64_t revision = 0;
        Text text;
    };

    static constexpr const char *tagKind = "market2";

    static Text fragmentOf(const StoredSetup &setup);
    // Answers with the changes since the list the request names, when it asks for them
    // and names one; false when the whole list is to be sent.
    bool replyWithChanges(const std::vector<SetupKey> &keys, const httplib::Request &request,
                          httplib::Response &response);
    Text textOf(const SetupKey &key);
    void keep(const StoredSetup &setup, const Text &text);

    SetupStore &setups_;
    const std::size_t maxBytes_;
    std::shared_mutex mutex_;
    std::unordered_map<std::int64_t, Entry> entries_;
    std::size_t bytes_ = 0;
};

} // namespace service
