// The language of the program's texts: the one the "language" setting names, or the
// system's own where it says "system". English is the language the texts are written in;
// German comes from the translation compiled into the program.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

class Language {
public:
    // The choice stored in the settings file (empty: the platform's own store), "system"
    // where none is stored or the stored one is unknown.
    static QString stored(const QString &settingsFile = QString());

    // The translation's language code ("de") for `choice` ("system", "en" or "de"), given
    // the languages the system's user interface prefers; empty for English.
    static QString resolve(const QString &choice, const QStringList &uiLanguages);

    // Installs the translation `choice` resolves to on the system's locale, replacing one
    // installed before. Returns the language code in use ("en" or "de").
    static QString install(QCoreApplication &app, const QString &choice);
};
