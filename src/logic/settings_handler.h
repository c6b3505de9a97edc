// The settings store: the eight persisted settings, loaded once, written on every change.
// The running program's one store is AppState::settings() (created and loading on first use).
#pragma once

#include "domain/setting.h"
#include "logic/token_store.h"

#include <QObject>
#include <QSettings>
#include <functional>
#include <memory>

struct SettingsLocation {
    QString settingsFile;    // INI file; empty: the platform's own store for this program
    QString keychainService; // credential store entry for the token; empty: none
    QString tokenFile;       // owner-only file used when no credential store answers
};

class SettingsHandler : public QObject {
    Q_OBJECT
public:
    explicit SettingsHandler(SettingsLocation location);
    ~SettingsHandler() override;

    // The language of the texts: "system" (the system's locale), "en" or "de".
    static constexpr const char *kLanguageKey = "language";

    QList<Setting> settings;
    std::function<void()> onLoaded;
    bool loaded = false;

    // The setting with this key; any other key than the eight throws std::invalid_argument.
    Setting &getSetting(const QString &key);
    void updateSetting(const QString &key, const QVariant &value);

signals:
    // Listeners redraw on this; emitted after each change and once loading completes.
    void changed();

private:
    QCoro::Task<void> load();
    void persist(const Setting &setting);

    SettingsLocation location_;
    TokenStore tokens_;
    std::unique_ptr<QSettings> _prefs;
};
