/*
 * Hands out shared bodies by tag and makes a missing one outside the lock, so that other tags are
 * not held up. byTag_ points into the list recent_, making_ holds the tags being made, and mutex_
 * guards them all.
 */
#include "http/whole_reply_cache.h"

namespace service {

WholeReplyCache::WholeReplyCache(std::size_t maxBytes, std::size_t maxEntries)
    : maxBytes_(maxBytes), maxEntries_(maxEntries)
{
}

WholeReplyCache::Body WholeReplyCache::obtain(const std::string &tag,
                                              const std::function<Body()> &make)
{
    {
        std::lock_guard lock(mutex_);
        if (const auto found = byTag_.find(tag); found != byTag_.end()) {
            // Splicing moves the node itself, so the iterator in byTag_ stays valid.
            recent_.splice(recent_.begin(), recent_, found->second);
            return found->second->body;
        }
        if (!making_.insert(tag).second) {
            return nullptr;
        }
    }
    Body body;
    try {
        body = make();
    } catch (...) {
        // A tag left in making_ would get nothing on every later miss.
        std::lock_guard lock(mutex_);
        making_.erase(tag);
        throw;
    }
    std::lock_guard lock(mutex_);
    making_.erase(tag);
    if (body) {
        keep(tag, body);
    }
    return body;
}

void WholeReplyCache::keep(const std::string &tag, const Body &body)
{
    // An oversized body is turned away before the loop, which would empty the cache for it in
    // vain.
    if (body->size() > maxBytes_ || maxEntries_ == 0 || byTag_.count(tag) != 0) {
        return;
    }
    while (!recent_.empty() &&
           (recent_.size() >= maxEntries_ || bytes_ + body->size() > maxBytes_)) {
        bytes_ -= recent_.back().body->size();
        byTag_.erase(recent_.back().tag);
        recent_.pop_back();
    }
    recent_.push_front(Entry{tag, body});
    byTag_.emplace(tag, recent_.begin());
    bytes_ += body->size();
}

} // namespace service
