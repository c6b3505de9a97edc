// Finds the setups of one list that are equal (Setup::equals) to a given one, without a
// walk over the whole list. The index follows the list object it was last built from and
// is rebuilt when it is asked about another one.
#pragma once

#include "domain/setup.h"

#include <QHash>
#include <memory>

class SetupIndex {
public:
    // The setups of `list` equal to `setup`, in list order; empty for an absent list.
    SetupList equalTo(const std::shared_ptr<SetupList> &list, const Setup &setup);

private:
    struct Key {
        QString name;
        QString content;
        QString track;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.name, key.content, key.track);
    }

    void rebuild(const std::shared_ptr<SetupList> &list);

    std::weak_ptr<SetupList> source_;
    qsizetype sourceSize_ = -1;
    QHash<Key, SetupList> byKey_;
};
