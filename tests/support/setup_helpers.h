// Short-hands for making setup records and reading back their names.
#pragma once

#include "domain/setup.h"

#include <QString>
#include <QStringList>
#include <memory>

// A setup record with the given texts.
inline SetupPtr makeSetup(QString name, QString content, QString track, QString id = "x")
{
    return std::make_shared<Setup>(SetupFields{.name = std::move(name),
                                               .content = std::move(content),
                                               .track = std::move(track),
                                               .id = std::move(id)});
}

// The names of the setups, in the order of the list.
inline QStringList namesOf(const SetupList &list)
{
    QStringList out;
    for (const auto &s : list)
        out << s->name;
    return out;
}
