// The search, the car and track filters and the sort orders of the pages that list setups.
// Keeps, for the list it was last given, the list sorted by id and the search texts of all
// setups in one piece of text, so that filtering again at each keystroke neither sorts nor
// builds texts anew, and the search runs as one scan over contiguous memory.
#pragma once

#include "domain/setup.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

// Setups in an order: every setup of a list, or chosen rows of it, without copying the
// setups themselves (a list of thousands is chosen from again at every keystroke).
class SetupRows {
public:
    SetupRows() = default;
    SetupRows(SetupList list) : base_(std::move(list)) {}
    SetupRows(SetupList base, std::vector<int> rows)
        : base_(std::move(base)), rows_(std::make_shared<const std::vector<int>>(std::move(rows)))
    {
    }

    qsizetype size() const { return rows_ ? qsizetype(rows_->size()) : base_.size(); }
    bool isEmpty() const { return size() == 0; }
    const SetupPtr &at(qsizetype i) const
    {
        return rows_ ? base_.at((*rows_)[size_t(i)]) : base_.at(i);
    }
    SetupList toList() const;
    // The same setups in another order: `order` gives, for each new row, its row here.
    SetupRows reordered(const std::vector<int> &order) const;

private:
    SetupList base_;
    std::shared_ptr<const std::vector<int>> rows_; // absent: every setup of base_
};

class DataHandler;

class SetupFilter {
public:
    static inline const QString kAny = QStringLiteral("any");

    // `catalogue` answers isLocal and isShared for the sort orders "installed" and
    // "shared"; without one every setup counts as neither.
    explicit SetupFilter(const DataHandler *catalogue = nullptr) : catalogue_(catalogue) {}

    // The search text of a setup joins its name, id, brand, car, track and user name with
    // blanks; all but the brand and the user name in lower case.
    // The setups of `all` whose search text contains `searchText` in lower case, whose car
    // name contains `carFilter` and whose track is the track `trackFilter` names ("any": no
    // filter), sorted by `sortBy` as sort() does. The search and the car are substring tests
    // on the exact characters; the track compares the game track the two folder names stand
    // for (TrackNames::groupOf), so "spa" and "Spa" are one track, and "nurburgring" is not
    // "nurburgring_24h".
    SetupRows filter(const SetupList &all, const QString &searchText, const QString &carFilter,
                     const QString &trackFilter, const QString &sortBy);

    // Forgets what was kept (the records' user names may have changed since).
    void forget();

    // Builds the search texts of up to `count` more setups of `all` ahead of the first
    // search; false once all of them are built.
    bool prepare(const SetupList &all, qsizetype count);

    // Sorts in place: "installed" by isLocal, "shared" by isShared (no first, yes last),
    // "name" by id, comparing code unit by code unit. Setups with equal keys keep their
    // order.
    void sort(SetupList &setups, const QString &sortBy) const;
    void sort(SetupRows &setups, const QString &sortBy) const;

private:
    void follow(const SetupList &all);
    void buildTexts(qsizetype count);
    // The track a folder name is listed under, worked out once per name.
    const QString &groupOf(const QString &track);

    const DataHandler *catalogue_;
    SetupList source_; // the last list given; holding it keeps its identity
    SetupList byId_;   // the same setups sorted by id
    // The search texts of byId_, each followed by a separator, and where each one starts;
    // complete when there is one more start than setups (the end).
    QString texts_;
    std::vector<qsizetype> starts_;
    QHash<QString, QString> groups_; // folder name -> its track
};
