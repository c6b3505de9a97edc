// The search, the car and track filters and the sort orders of the pages that list setups.
// Keeps the search text of each setup between filterings, so that filtering again at each
// keystroke does not build thousands of texts anew.
#pragma once

#include "domain/setup.h"

#include <QList>
#include <QString>
#include <optional>

class SetupFilter {
public:
    static inline const QString kAny = QStringLiteral("any");

    // The setups of `all`, in their order, whose search text contains `searchText` in lower
    // case, whose car name contains `carFilter` and whose track contains `trackFilter`
    // ("any": no filter). Every test is a substring test on the exact characters.
    SetupList filter(const SetupList &all, const QString &searchText, const QString &carFilter,
                     const QString &trackFilter);

    // The text the search looks in: name, id, brand, car, track and user name joined by
    // blanks; all but the brand and the user name in lower case.
    static QString searchTextOf(const Setup &setup);

    // Sorts in place: "installed" by isLocal, "shared" by isShared (no first, yes last),
    // "name" by id, comparing code unit by code unit. Equal keys keep their order.
    static void sort(SetupList &setups, const QString &sortBy);

private:
    struct Entry {
        SetupPtr setup;
        std::optional<QString> username; // the user name the text was made with
        QString text;
    };
    QList<Entry> entries_; // one per setup of the last list, by position
};
