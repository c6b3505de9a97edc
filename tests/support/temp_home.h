// A fresh home folder and fresh program state for one test case: HOME points into a
// temporary folder (so the Documents folder is inside it), the settings live there too,
// and nothing touches the real user's files or credential store.
#pragma once

#include "gendata.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/catalogue_icons.h"
#include "logic/data_handler.h"
#include "logic/friends_handler.h"
#include "logic/local_manager.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <qcoro/qcorotask.h>

class TempHome {
public:
    // `waitForSettings`: return only once the settings store has loaded.
    explicit TempHome(bool waitForSettings = true, QString keychainService = {});
    ~TempHome();

    QString path() const { return dir_.path(); }
    QString documents() const { return path() + QStringLiteral("/Documents"); }
    QString gameFolder() const
    {
        return documents() + QStringLiteral("/Assetto Corsa Competizione");
    }
    QString setupsFolder() const { return gameFolder() + QStringLiteral("/Setups"); }
    QString motecFolder() const { return gameFolder() + QStringLiteral("/MoTeC"); }
    QString settingsFile() const { return path() + QStringLiteral("/config/settings.ini"); }
    QString tokenFile() const { return path() + QStringLiteral("/config/token"); }
    // Where the program keeps the service's last replies; it outlives restart().
    QString cacheFolder() const { return path() + QStringLiteral("/.cache/tuneshelf/replies"); }
    // $XDG_DATA_HOME: the program's data folder and the trash ("Trash") are below it.
    QString dataHome() const { return path() + QStringLiteral("/.local/share"); }
    QString trashFolder() const { return dataHome() + QStringLiteral("/Trash"); }

    AppState &state() { return *state_; }
    SettingsHandler &settings() { return state_->settings(); }
    // The objects of this home's program state.
    DataHandler &catalogue() { return state_->catalogue(); }
    AccessHandler &access() { return state_->access(); }
    LocalManager &local() { return state_->local(); }
    FriendsHandler &friends() { return state_->friends(); }
    CatalogueIcons &icons() { return state_->icons(); }

    // Writes generated game data into this home.
    gendata::Summary generate(gendata::Options options);
    // Writes a file (folders included) below this home.
    void writeFile(const QString &relativePath, const QByteArray &bytes);

    // Drops the program state and starts a new one on the same folders (a restart).
    void restart(bool waitForSettings = true);

private:
    void start(bool waitForSettings);

    QTemporaryDir dir_;
    QByteArray oldHome_;
    QByteArray oldDataHome_;
    QString keychainService_;
    std::unique_ptr<AppState> state_;
};

// Runs a task to its end on the event loop.
template <typename T> T await(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<void> &&task)
{
    QCoro::waitFor(std::move(task));
}
