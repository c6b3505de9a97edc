// One entry of the car or track filter menu: the value the filter compares ("any" for no
// filter), its label, and the icon shown in front of the label.
#pragma once

#include "domain/icon_view.h"

#include <QString>

struct FilterEntry {
    QString value;
    QString label;
    IconView icon; // a placeholder for the "any" entries

    bool operator==(const FilterEntry &) const = default;
};
