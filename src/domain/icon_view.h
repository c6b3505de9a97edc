// What a card shows as a car or track icon. Records hold this description; the widgets
// layer turns it into a picture.
#pragma once

#include <QString>

struct IconView {
    enum class Kind { Placeholder, Asset, Network };

    Kind kind = Kind::Placeholder;
    QString source; // asset name ("tracks/monza.png") or image address

    static IconView placeholder() { return {}; }
    static IconView asset(const QString &name) { return {Kind::Asset, name}; }
    static IconView network(const QString &url) { return {Kind::Network, url}; }

    bool operator==(const IconView &) const = default;
};
