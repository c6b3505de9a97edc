// Whole compressed reply bodies, kept by the validator that names their content, so that a
// list asked again as it was is sent as it was compressed the first time. A validator names
// the content alone (not who asked), so every viewer whose list is the same shares one body.
//
// Bounded: at most `maxEntries` bodies and `maxBytes` bytes of them; the body used longest
// ago goes first. A body larger than the whole bound is not kept. Only a cache: on a miss
// the caller makes the body itself, and each instance of the service keeps its own.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace service {

class WholeReplyCache {
public:
    using Body = std::shared_ptr<const std::string>;

    explicit WholeReplyCache(std::size_t maxBytes = 32ULL * 1024 * 1024,
                             std::size_t maxEntries = 16);

    // The body kept for `tag`; else the one `make` returns, kept for the requests after.
    // Nothing when another request is making the body for `tag` right now (the caller
    // answers without it rather than wait), or when `make` returns nothing (a body that
    // does not match `tag` exactly is not to be kept).
    Body obtain(const std::string &tag, const std::function<Body()> &make);

private:
    struct Entry {
        std::string tag;
        Body body;
    };

    void keep(const std::string &tag, const Body &body);

    const std::size_t maxBytes_;
    const std::size_t maxEntries_;
    std::mutex mutex_;
    std::list<Entry> recent_; // the one used last first
    std::unordered_map<std::string, std::list<Entry>::iterator> byTag_;
    std::unordered_set<std::string> making_;
    std::size_t bytes_ = 0;
};

} // namespace service
