// Finds the setups of one list that are equal (Setup::equals) to a given one, without a
// walk over the whole list: the setups are filed by a hash of name, track and the content
// hash each setup worked out once, so a question reads no content unless it finds a setup
// with the same hash. The index follows the list object it was last built from and is
// rebuilt when it is asked about another one or the list has changed its length.
#pragma once

#include "domain/setup.h"

#include <QHash>
#include <memory>

class SetupIndex {
public:
    // Whether some setup of `list` equals `setup` and satisfies `also`; no for an absent list.
    template <typename Also>
    bool anyEqual(const std::shared_ptr<SetupList> &list, const Setup &setup, Also also)
    {
        for (const auto &candidate : candidates(list, setup))
            if (candidate->equals(setup) && also(*candidate))
                return true;
        return false;
    }
    bool anyEqual(const std::shared_ptr<SetupList> &list, const Setup &setup)
    {
        return anyEqual(list, setup, [](const Setup &) { return true; });
    }

    // The first setup of `list` (in list order) equal to `setup`; null when there is none.
    SetupPtr firstEqual(const std::shared_ptr<SetupList> &list, const Setup &setup);

private:
    // The setups of `list` whose name, track and content hash like those of `setup`, in list
    // order; valid until the next call.
    const SetupList &candidates(const std::shared_ptr<SetupList> &list, const Setup &setup);
    void rebuild(const std::shared_ptr<SetupList> &list);
    size_t hashOf(const Setup &setup) const
    {
        return qHashMulti(seed_, setup.contentHash(), setup.name, setup.track);
    }

    std::weak_ptr<SetupList> source_;
    qsizetype sourceSize_ = -1;
    size_t seed_ = 0; // the process's hash seed when the index was built
    QHash<size_t, SetupList> byHash_;
    SetupList none_;
};

// Equal setup contents kept once. The lists of a load hold many equal contents (a published
// local file is in the cloud list and often in the marketplace too); a content equal to one
// seen before is replaced by that one, so the records share its storage and comparing their
// contents costs nothing (equal texts that share storage are equal at once).
class ContentPool {
public:
    void add(const SetupList &setups);
    // `content` itself, or an equal content added or interned before.
    QString intern(const QString &content);

private:
    QHash<size_t, QString> byHash_; // the first content seen with each hash
};
