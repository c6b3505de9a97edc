/*
 * Chooses the language of the program's texts and installs its translator. stored() reads the
 * setting, resolve() turns a choice into a translation code, and install() puts that translation
 * into the application. English needs no translator, so it is also what remains when loading
 * fails.
 */
#include "language.h"

#include "general/debug_log.h"
#include "logic/settings_handler.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTranslator>
#include <memory>

namespace {

const QString kTranslatorName = QStringLiteral("tuneshelfTranslator");
const QStringList kChoices{QStringLiteral("system"), QStringLiteral("en"), QStringLiteral("de")};

} // namespace

QString Language::stored(const QString &settingsFile)
{
    const auto prefs = settingsFile.isEmpty()
                           ? std::make_unique<QSettings>()
                           : std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    const QString choice = prefs->value(QLatin1String(SettingsHandler::kLanguageKey)).toString();
    // A missing value reads as an empty string, which is not among the choices either.
    return kChoices.contains(choice) ? choice : QStringLiteral("system");
}

QString Language::resolve(const QString &choice, const QStringList &uiLanguages)
{
    if (choice == QLatin1String("de"))
        return QStringLiteral("de");
    if (choice != QLatin1String("system"))
        return {};
    // The first language the system prefers that the program speaks decides.
    for (const QString &name : uiLanguages) {
        // Only the part before the first hyphen counts: "de-AT" becomes "de". With "fr-FR",
        // "de-CH", "en-US" the French entry is passed over and German wins.
        const QString language = name.section(QLatin1Char('-'), 0, 0).toLower();
        if (language == QLatin1String("de"))
            return QStringLiteral("de");
        if (language == QLatin1String("en"))
            return {};
    }
    return {};
}

QString Language::install(QCoreApplication &app, const QString &choice)
{
    // The translator is a named child of the application, so a later call finds it without a
    // static pointer. It is removed even when the new choice is English.
    if (auto *old = app.findChild<QTranslator *>(kTranslatorName)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    QString code = resolve(choice, QLocale::system().uiLanguages());
    if (code.isEmpty())
        return QStringLiteral("en");
    auto *translator = new QTranslator(&app);
    translator->setObjectName(kTranslatorName);
    if (!translator->load(QStringLiteral(":/translations/tuneshelf_%1.qm").arg(code))) {
        dlog(QStringLiteral("the %1 translation could not be loaded; the texts stay English")
                 .arg(code));
        // Not installed yet, so deleting it is enough; otherwise it would stay a child of the
        // application under the searched name.
        delete translator;
        return QStringLiteral("en");
    }
    QCoreApplication::installTranslator(translator);
    return code;
}
