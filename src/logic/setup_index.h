// Finds the setups of one list that are equal (Setup::equals) to a given one, without a
// walk over the whole list: the setups are filed in an open-addressing table by the key hash
// each setup worked out once (name, track and content), so a question touches one or two
// table slots and reads no text unless it finds a setup with the same key hash. The index
// follows the list object it was last built from and is rebuilt when it is asked about
// another one or the list has changed its length.
#pragma once

#include "domain/setup.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <vector>

class SetupIndex {
public:
    // Whether some setup of `list` equals `setup` and satisfies `also`; no for an absent list.
    template <typename Also>
    bool anyEqual(const std::shared_ptr<SetupList> &list, const Setup &setup, Also also)
    {
        if (!prepare(list))
            return false;
        const size_t key = setup.keyHash();
        for (size_t i = key & mask_; slots_[i].setup; i = (i + 1) & mask_) {
            const Setup &candidate = *slots_[i].setup;
            if (slots_[i].keyHash == key && candidate.equals(setup) && also(candidate))
                return true;
        }
        return false;
    }
    bool anyEqual(const std::shared_ptr<SetupList> &list, const Setup &setup)
    {
        return anyEqual(list, setup, [](const Setup &) { return true; });
    }

    // The first setup of `list` (in list order) equal to `setup`; null when there is none.
    SetupPtr firstEqual(const std::shared_ptr<SetupList> &list, const Setup &setup);

private:
    struct Slot {
        size_t keyHash = 0;
        SetupPtr setup; // null: an empty slot
    };

    // Builds the table for `list` unless it is already built; no when the list is absent
    // or empty.
    bool prepare(const std::shared_ptr<SetupList> &list);

    std::weak_ptr<SetupList> source_;
    qsizetype sourceSize_ = -1;
    // At most half full, a power of two long. Setups with the same key hash lie in list
    // order along their probe sequence, since a later one takes a slot further along.
    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

// Equal texts of a load kept once. The lists of a load hold many equal setups (a published
// local file is in the cloud list and often in the marketplace too) and many equal names and
// tracks; a text equal to one seen before is replaced by that one, so the records share its
// storage, memory is saved, and comparing the texts of equal setups costs nothing (texts that
// share storage are equal at once).
class TextPool {
public:
    // The contents, names and tracks of these setups.
    void add(const SetupList &setups);
    // `content` itself, or an equal content added or interned before.
    QString content(const QString &content);
    // The same for a short text (a name or a track).
    QString text(const QString &text);

private:
    QHash<size_t, QString> contents_; // the first content seen with each content hash
    QSet<QString> texts_;
};
