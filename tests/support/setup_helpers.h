// Short-hands for making setup records and reading back their names.
#pragma once

#include "domain/setup.h"
#include "temp_home.h"

#include <QDir>

#include <QString>
#include <QStringList>
#include <memory>

// A setup record with the given texts.
inline SetupPtr makeSetup(QString name, QString content, QString track,
                          QString id = QStringLiteral("x"))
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

// The text of a small setup file of `car`.
inline QString setupContent(const QString &car, int fuel = 60)
{
    return QStringLiteral(
               "{\n\t\"carName\": \"%1\",\n\t\"basicSetup\": {\"strategy\": {\"fuel\": %2}}\n}")
        .arg(car)
        .arg(fuel);
}

// Writes a setup file into the home's Setups folder; its path.
inline QString writeSetup(TempHome &home, const QString &car, const QString &track,
                          const QString &name, const QString &text)
{
    const QString relative = QStringLiteral("Documents/Assetto Corsa Competizione/Setups/") + car +
                             QLatin1Char('/') + track + QLatin1Char('/') + name;
    home.writeFile(relative, text.toUtf8());
    return QDir::toNativeSeparators(home.path() + QLatin1Char('/') + relative);
}
