/*
 * Looks up equal setups by probing a hash table that is rebuilt on demand, and hands out one
 * shared copy for equal texts; in both, a matching hash is only a hint and the texts themselves
 * decide.
 */
#include "setup_index.h"

SetupPtr SetupIndex::firstEqual(const std::shared_ptr<SetupList> &list, const Setup &setup)
{
    if (!prepare(list))
        return nullptr;
    const size_t key = setup.keyHash();
    // Ends at the first empty slot, which exists because the table is at most half full.
    for (size_t i = key & mask_; slots_[i].setup; i = (i + 1) & mask_)
        if (slots_[i].keyHash == key && slots_[i].setup->equals(setup))
            return slots_[i].setup;
    return nullptr;
}

bool SetupIndex::prepare(const std::shared_ptr<SetupList> &list)
{
    if (!list || list->isEmpty())
        return false;
    // The weak reference locks to null once the old list is gone, so a new list at the same
    // address is not mistaken for it.
    if (source_.lock() == list && sourceSize_ == list->size())
        return true;
    // Doubles until at least half the slots stay empty: 8 setups fit in 16, 9 need 32. A power of
    // two lets `& mask_` replace a division.
    size_t length = 16;
    while (length < 2 * size_t(list->size()))
        length *= 2;
    slots_.assign(length, Slot());
    mask_ = length - 1;
    for (const auto &s : *list) {
        size_t i = s->keyHash() & mask_;
        while (slots_[i].setup)
            i = (i + 1) & mask_;
        slots_[i] = {s->keyHash(), s};
    }
    source_ = list;
    sourceSize_ = list->size();
    return true;
}

void TextPool::add(const SetupList &setups)
{
    contents_.reserve(contents_.size() + setups.size());
    for (const auto &s : setups) {
        if (!contents_.contains(s->contentHash()))
            contents_.insert(s->contentHash(), s->content);
        texts_.insert(s->name);
        texts_.insert(s->track);
    }
}

QString TextPool::content(const QString &content)
{
    const size_t hash = Setup::contentHashOf(content);
    const auto found = contents_.constFind(hash);
    if (found == contents_.constEnd()) {
        contents_.insert(hash, content);
        return content;
    }
    // Different contents can share a hash; then the caller gets its own text back and the pool
    // keeps the first.
    return *found == content ? *found : content;
}

QString TextPool::text(const QString &text)
{
    return *texts_.insert(text);
}
