#include "setup_index.h"

SetupPtr SetupIndex::firstEqual(const std::shared_ptr<SetupList> &list, const Setup &setup)
{
    if (!prepare(list))
        return nullptr;
    const size_t key = setup.keyHash();
    for (size_t i = key & mask_; slots_[i].setup; i = (i + 1) & mask_)
        if (slots_[i].keyHash == key && slots_[i].setup->equals(setup))
            return slots_[i].setup;
    return nullptr;
}

bool SetupIndex::prepare(const std::shared_ptr<SetupList> &list)
{
    if (!list || list->isEmpty())
        return false;
    if (source_.lock() == list && sourceSize_ == list->size())
        return true;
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

void ContentPool::add(const SetupList &setups)
{
    byHash_.reserve(byHash_.size() + setups.size());
    for (const auto &s : setups)
        if (!byHash_.contains(s->contentHash()))
            byHash_.insert(s->contentHash(), s->content);
}

QString ContentPool::intern(const QString &content)
{
    const size_t hash = Setup::contentHashOf(content);
    const auto found = byHash_.constFind(hash);
    if (found == byHash_.constEnd()) {
        byHash_.insert(hash, content);
        return content;
    }
    return *found == content ? *found : content;
}
