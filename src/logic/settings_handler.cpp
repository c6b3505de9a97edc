/*
 * Keeps the settings in memory, starting from defaults and then taking over what was stored. The
 * constructor fills the list and queues load(), which waits for the token store before it opens
 * the settings file and goes through the list. Later changes go through updateSetting(), which
 * sets the value, has persist() write it and tells the listeners. The token takes its own path
 * through the token store; the other settings go to QSettings.
 */
#include "settings_handler.h"

#include "general/debug_log.h"
#include "general/start_chain.h"
#include "logic/steam_game_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <stdexcept>

namespace {

// The entry with this key is kept in the token store; load(), persist() and updateSetting() each
// branch on it.
const QString kToken = QStringLiteral("token");

// Where the program looks for the Setups folder on this system.
QString setupsFolderHint()
{
#if defined(Q_OS_LINUX)
    return QCoreApplication::translate("SettingsHandler", "Defaults to '%1'")
        .arg(SteamGameFolder::setupsHint(QDir::homePath()));
#else
    return QCoreApplication::translate(
        "SettingsHandler",
        "Defaults to 'C:\\Users\\you\\Documents\\Assetto Corsa Competizione\\Setups'");
#endif
}

// For counts above one; a single lap has its own text in the list below.
QString laps(int count)
{
    return QCoreApplication::translate("SettingsHandler", "%1 laps").arg(count);
}

// The keys are also the names in the settings file, so renaming one loses its saved value. Texts
// are translated once, when the list is built, so a translator installed later does not change
// them. Each selectable entry's default is the stored value of one of its choices.
QList<Setting> defaultSettings()
{
    return {
        {kToken, {}, {}, SettingType::string, {}, QString()},
        {QStringLiteral("setup_path"),
         QCoreApplication::translate("SettingsHandler", "Setup folder"),
         setupsFolderHint(),
         SettingType::string,
         {},
         QString()},
        {QStringLiteral("preferred_car"),
         QCoreApplication::translate("SettingsHandler", "Your preferred car"),
         QCoreApplication::translate("SettingsHandler",
                                     "Setups for this car will be highlighted or filtered"),
         SettingType::selectable,
         {{QCoreApplication::translate("SettingsHandler", "No car selected"),
           QStringLiteral("any")}},
         QStringLiteral("any")},
        {QStringLiteral("filter_automatically"),
         QCoreApplication::translate("SettingsHandler", "Filter for preferred car"),
         QCoreApplication::translate("SettingsHandler",
                                     "Preset the preferred car as filter on every page"),
         SettingType::onOff,
         {},
         0},
        {QStringLiteral("installed_marketplace"),
         QCoreApplication::translate("SettingsHandler", "Installed setups in marketplace"),
         QCoreApplication::translate("SettingsHandler",
                                     "Show already installed setups in marketplace"),
         SettingType::onOff,
         {},
         0},
        {QStringLiteral("motec_terms_agreed"), {}, {}, SettingType::onOff, {}, 0},
        {QStringLiteral("motec_min_laps"),
         QCoreApplication::translate("SettingsHandler", "Fewest laps of a MoTeC log"),
         QCoreApplication::translate("SettingsHandler",
                                     "MoTeC logs with fewer timed laps are not listed"),
         SettingType::selectable,
         {{QCoreApplication::translate("SettingsHandler", "Every log"), QStringLiteral("0")},
          {QCoreApplication::translate("SettingsHandler", "1 lap"), QStringLiteral("1")},
          {laps(3), QStringLiteral("3")},
          {laps(5), QStringLiteral("5")},
          {laps(10), QStringLiteral("10")},
          {laps(20), QStringLiteral("20")}},
         QStringLiteral("0")},
        {QString::fromLatin1(SettingsHandler::kLanguageKey),
         QCoreApplication::translate("SettingsHandler", "Language"),
         QCoreApplication::translate("SettingsHandler",
                                     "Takes effect when Tuneshelf starts the next time"),
         SettingType::selectable,
         {{QCoreApplication::translate("SettingsHandler", "System"), QStringLiteral("system")},
          {QStringLiteral("English"), QStringLiteral("en")},
          {QStringLiteral("Deutsch"), QStringLiteral("de")}},
         QStringLiteral("system")},
    };
}

// On/off values are stored as numbers and the others as text. load() compares this form with the
// saved one as text, so a saved "true" never equals it and is rewritten as a number.
QVariant storedForm(const Setting &s)
{
    return s.type == SettingType::onOff ? QVariant(s.value.toInt()) : QVariant(s.value.toString());
}

} // namespace

SettingsHandler::SettingsHandler(SettingsLocation location)
    : location_(std::move(location)), tokens_(location_.keychainService, location_.tokenFile)
{
    // The list must be filled before load() runs, since load() reads just the keys it finds here.
    // It also lets getSetting() answer before loading is done.
    settings = defaultSettings();
    emit changed();
    // Creation returns at once; loading goes on when the store answers.
    QTimer::singleShot(0, this, [this] { startChain(load(), "SettingsHandler::load"); });
}

SettingsHandler::~SettingsHandler() = default;

// The reference points into `settings`, so it must not be kept across adding or removing entries.
Setting &SettingsHandler::getSetting(const QString &key)
{
    for (auto &s : settings)
        if (s.key == key)
            return s;
    throw std::invalid_argument("no setting named " + key.toStdString());
}

QCoro::Task<void> SettingsHandler::load()
{
    // The handler can be destroyed while the token is being read; after the wait, no member may be
    // touched before this pointer is checked.
    QPointer<SettingsHandler> self(this);
    const TokenStore::Read stored = co_await tokens_.read();
    if (!self)
        co_return;

    // Without a file name, QSettings finds its store by the application's organization and name,
    // which must be set by then.
    _prefs = location_.settingsFile.isEmpty()
                 ? std::make_unique<QSettings>()
                 : std::make_unique<QSettings>(location_.settingsFile, QSettings::IniFormat);

    for (auto &s : settings) {
        if (s.key == kToken) {
            // The token never lives in the plain settings file, nor in the log.
            // A read that failed writes nothing: the store may hold a token it could not
            // give yet.
            if (stored.token)
                s.setValue(*stored.token);
            else if (!stored.storeFailed)
                startChain(tokens_.write(s.value.toString()), "SettingsHandler::load");
            continue;
        }
        if (_prefs->contains(s.key)) {
            const QVariant saved = _prefs->value(s.key);
            s.setValue(saved);
            // A value the setting does not take is replaced by the one in use.
            if (saved.toString() != storedForm(s).toString())
                _prefs->setValue(s.key, storedForm(s));
            dlog(QStringLiteral("%1 loaded saved value of %2").arg(s.key, s.value.toString()));
        } else {
            // A missing key is written with the value in use. This also lets persist() save it
            // later, as that writes only keys already present.
            _prefs->setValue(s.key, storedForm(s));
        }
    }
    _prefs->sync();
    // Listeners of this signal still see `loaded` as false; onLoaded runs after it has become
    // true.
    emit changed();
    loaded = true;
    if (onLoaded)
        onLoaded();
}

// The token is written by a task that is started but not awaited, so it may not be stored yet on
// return.
void SettingsHandler::persist(const Setting &s)
{
    if (s.key == kToken) {
        startChain(tokens_.write(s.value.toString()), "SettingsHandler::persist");
        return;
    }
    // There is no store until load() has opened it; a change made before that stays in memory.
    if (_prefs && _prefs->contains(s.key)) {
        _prefs->setValue(s.key, storedForm(s));
        _prefs->sync();
    }
}

void SettingsHandler::updateSetting(const QString &key, const QVariant &value)
{
    // An unknown key throws here, before anything is changed or written.
    Setting &s = getSetting(key);
    s.setValue(value);
    persist(s);
    if (key != kToken) {
        const QVariant shown = s.getValue();
        dlog(QStringLiteral("set %1 to %2")
                 .arg(key, shown.typeId() == QMetaType::Bool
                               ? (shown.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                               : shown.toString()));
    }
    // Emitted even when the new value equals the old one.
    emit changed();
}
