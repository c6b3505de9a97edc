#include "setup_index.h"

SetupList SetupIndex::equalTo(const std::shared_ptr<SetupList> &list, const Setup &setup)
{
    if (!list)
        return {};
    if (source_.lock() != list || sourceSize_ != list->size())
        rebuild(list);
    SetupList out;
    for (const auto &candidate : byKey_.value(Key{setup.name, setup.content, setup.track}))
        if (candidate->equals(setup))
            out.append(candidate);
    return out;
}

void SetupIndex::rebuild(const std::shared_ptr<SetupList> &list)
{
    byKey_.clear();
    for (const auto &s : *list)
        byKey_[Key{s->name, s->content, s->track}].append(s);
    source_ = list;
    sourceSize_ = list->size();
}
