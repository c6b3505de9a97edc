#include "setup_index.h"

SetupPtr SetupIndex::firstEqual(const std::shared_ptr<SetupList> &list, const Setup &setup)
{
    for (const auto &candidate : candidates(list, setup))
        if (candidate->equals(setup))
            return candidate;
    return nullptr;
}

const SetupList &SetupIndex::candidates(const std::shared_ptr<SetupList> &list, const Setup &setup)
{
    if (!list)
        return none_;
    if (source_.lock() != list || sourceSize_ != list->size())
        rebuild(list);
    const auto found = byHash_.constFind(hashOf(setup));
    return found == byHash_.constEnd() ? none_ : *found;
}

void SetupIndex::rebuild(const std::shared_ptr<SetupList> &list)
{
    byHash_.clear();
    byHash_.reserve(list->size());
    seed_ = QHashSeed::globalSeed();
    for (const auto &s : *list)
        byHash_[hashOf(*s)].append(s);
    source_ = list;
    sourceSize_ = list->size();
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
