#include "local_manager.h"

#include "general/debug_log.h"
#include "general/json_value.h"
#include "general/path_component.h"
#include "general/start_chain.h"
#include "general/whole_file.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/catalogue_icons.h"
#include "logic/service_protocol.h"
#include "logic/setup_scan.h"
#include "logic/steam_game_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <algorithm>
#include <optional>

namespace {

const QString kGameFolder = QStringLiteral("Assetto Corsa Competizione");

QString sep()
{
    return QString(QDir::separator());
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The first entry of `folder`, in listing order, whose full path contains `needle`.
std::optional<QFileInfo> firstEntryContaining(const QString &folder, const QString &needle)
{
    const auto entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const auto &entry : entries)
        if (native(entry.absoluteFilePath()).contains(needle))
            return entry;
    return std::nullopt;
}

// A name as a log line can show it: control characters as "?".
QString printable(QString text)
{
    for (auto &c : text)
        if (c.unicode() < 0x20 || c == QChar(0x7f))
            c = '?';
    return text;
}

QString directoryForm(const QFileInfo &entry)
{
    return native(entry.absoluteFilePath()) + sep();
}

// Newest first; logs without a date after the dated ones.
bool newerFirst(const MotecLogPtr &a, const MotecLogPtr &b)
{
    const QDateTime da = a->getDT();
    const QDateTime db = b->getDT();
    if (!da.isValid() || !db.isValid())
        return da.isValid() && !db.isValid();
    return da > db;
}

// The parent of a folder, also for a path that ends in a separator.
QString parentFolder(const QString &folder)
{
    return QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(folder))).absolutePath();
}

} // namespace

SetupList LocalManager::localSetups()
{
    const auto &scanned = AppState::current().local.scannedSetups;
    return scanned ? *scanned : SetupList{};
}

QCoro::Task<bool> LocalManager::init()
{
    SettingsHandler &settings = AppState::current().settings();
    LocalState &local = AppState::current().local;

    // The saved folder, when it exists.
    if (settings.loaded) {
        const QString saved = settings.getSetting(QStringLiteral("setup_path")).value.toString();
        if (!saved.isEmpty() && QFileInfo(saved).isDir()) {
            local.setupsFolder = saved;
            local.setupsFolderFound = true;
            dlog(
                QStringLiteral("Using saved ACC Setups folder, loading setups... - %1").arg(saved));
        }
    }

    // The Documents folder is looked at on every run.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto game = firstEntryContaining(documents, kGameFolder);

    // Detection, while no Setups folder has been settled in this run of the program.
    if (!local.setupsFolderFound) {
        // Under Proton the game's Documents folder lives in Steam's prefix of the game.
        if (!game || !game->isDir())
            if (const auto proton = SteamGameFolder::detect())
                game = QFileInfo(*proton);
        if (!game || !game->isDir()) {
            dlog(QStringLiteral("Could not detect ACC Setups folder, cannot load setups"));
            co_return false;
        }
        const QString gameFolder = directoryForm(*game);
        const QString setupsNeedle = sep() + QStringLiteral("Setups");
        auto setups = firstEntryContaining(gameFolder, setupsNeedle);
        if (!setups) {
            QDir(gameFolder).mkdir(QStringLiteral("Setups"));
            setups = firstEntryContaining(gameFolder, setupsNeedle);
        }
        if (!setups || !setups->isDir()) {
            dlog(QStringLiteral("Could not detect ACC Setups folder, cannot load setups"));
            co_return false;
        }
        local.setupsFolder = directoryForm(*setups);
        local.setupsFolderFound = true;
        settings.updateSetting(QStringLiteral("setup_path"), *local.setupsFolder);
        dlog(QStringLiteral("Successfully detected ACC Setups folder, loading setups... - %1")
                 .arg(*local.setupsFolder));
    }
    const QString setupsFolder = *local.setupsFolder;

    // The MoTeC folder beside the Setups folder.
    const auto motec =
        firstEntryContaining(parentFolder(setupsFolder), sep() + QStringLiteral("MoTeC"));
    if (motec && motec->isDir()) {
        local.motecFolder = directoryForm(*motec);
        dlog(QStringLiteral("Successfully detected Motec folder - %1").arg(*local.motecFolder));

        // The watch: one tick now, then one every second.
        AppState::current().motec._motecOnlineCache.reset();
        co_await updateMotec();
        MotecState &watch = AppState::current().motec;
        if (!watch.timer) {
            watch.timer = std::make_unique<QTimer>();
            watch.timer->setTimerType(Qt::PreciseTimer);
            watch.timer->setInterval(1000);
            QObject::connect(watch.timer.get(), &QTimer::timeout,
                             [] { startChain(LocalManager().updateMotec(), "the MoTeC watch"); });
            watch.timer->start();
        }
    } else {
        AppState::current().local.motecFolder.reset();
        dlog(QStringLiteral("Could not detect Motec folder, cannot load Motec data"));
    }

    // The scan reads and hashes the files on worker threads; its list, sorted, and its log
    // lines come back here, where the process-wide state is written. Scans land in the order
    // they started, so an overlapping earlier run cannot put back an older list.
    const quint64 serial = AppState::current().serial();
    const quint64 number = ++AppState::current().local.scansStarted;
    // Files whose stamp the last landed scan saw unchanged are not read again.
    auto memo = AppState::current().local.scanMemo;
    ScanResult scanned = co_await SetupScan::start(setupsFolder, std::move(memo));
    if (!AppState::isCurrent(serial))
        co_return false;
    for (const QString &line : std::as_const(scanned.logLines))
        dlog(line);
    LocalState &landed = AppState::current().local;
    if (number > landed.scanLanded) {
        landed.scanLanded = number;
        SetupScan::release(std::exchange(landed.scannedSetups, std::move(scanned.setups)),
                           std::exchange(landed.scanMemo, std::move(scanned.memo)));
    }
    co_return true;
}

QCoro::Task<void> LocalManager::updateMotec()
{
    const quint64 serial = AppState::current().serial();
    const auto folder = AppState::current().local.motecFolder;
    if (!folder)
        co_return;

    // 1.-2. The log files: entries whose path ends in "ld". A folder that cannot be listed
    // ends the tick; the lists stay as they are.
    const QFileInfo folderInfo(*folder);
    if (!folderInfo.isDir() || !folderInfo.isReadable())
        co_return;
    QStringList files;
    QDirIterator it(*folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String("ld")))
            files.append(native(path));
    }

    // 3.-9. A rescan when the count changed. Only the count is compared.
    MotecState &motec = AppState::current().motec;
    if (files.size() != motec._motecFiles.size() || motec._motecFiles.isEmpty()) {
        dlog(QStringLiteral("NEW MOTEC FILE DETECTED!"));
        motec._motecFiles = files;
        const auto logs = motec.motecLogs;
        logs->clear();
        for (const QString &path : files)
            logs->append(Motec_log::fromPath(path));
        // Icons and order once for the whole list, not again after every record.
        co_await CatalogueIcons::assosiacteTrackIcons(*logs);
        if (!AppState::isCurrent(serial))
            co_return;
        co_await CatalogueIcons::getCaricons(*logs);
        if (!AppState::isCurrent(serial))
            co_return;
        std::stable_sort(logs->begin(), logs->end(), newerFirst);
        auto &byName = AppState::current().motec._logsByName;
        byName.clear();
        for (auto log = logs->crbegin(); log != logs->crend(); ++log)
            byName.insert((*log)->name, *log);
        const auto callbacks = AppState::current().local.updateFunctions;
        for (const auto &callback : callbacks)
            callback();
    }

    // 10.-11. The user's uploads mark the logs they were sent with.
    if (!AppState::current().motec._motecOnlineCache) {
        co_await _loadMotecOnlineCache();
        if (!AppState::isCurrent(serial))
            co_return;
    }
    markUploaded();
}

void LocalManager::markUploaded()
{
    const MotecState &motec = AppState::current().motec;
    if (!motec._motecOnlineCache || motec.motecLogs->isEmpty())
        return;
    const QString me = QString::number(AccessHandler().userId());
    for (const JsonValue &entry : *motec._motecOnlineCache) {
        const JsonObject upload = entry.toObject();
        if (upload.value(Protocol::Key::ownerId).plainText() != me)
            continue;
        const JsonValue filename = upload.value(Protocol::Key::filename);
        const JsonValue setupId = upload.value(Protocol::Key::setupId);
        if (!filename.isString() || !setupId.isString())
            continue;
        if (const auto log = motec._logsByName.value(filename.toString()))
            log->setupId = setupId.toString();
    }
}

QCoro::Task<void> LocalManager::_loadMotecOnlineCache()
{
    const quint64 serial = AppState::current().serial();
    const JsonArray uploads = (co_await AccessHandler::requestKeptList(Protocol::kGetMotec)).value;
    if (!AppState::isCurrent(serial))
        co_return;
    AppState::current().motec._motecOnlineCache = uploads;
    dlog(QStringLiteral("found %1 uploaded motec-logs").arg(uploads.size()));
}

QCoro::Task<InstallResult> LocalManager::installSetup(const Setup &setup)
{
    dlog(QStringLiteral("[install] %1").arg(setup.id));
    const auto &folder = AppState::current().local.setupsFolder;
    if (!folder) {
        dlog(QStringLiteral("cannot install %1: no Setups folder").arg(setup.id));
        co_return InstallResult{};
    }
    if (setup.getCarString() == QLatin1String("?")) {
        dlog(QStringLiteral("cannot install %1: its car is unknown").arg(setup.id));
        co_return InstallResult{};
    }
    for (const auto &[what, value] :
         {std::pair{"car", setup.getCarString()}, std::pair{"track", setup.track},
          std::pair{"name", setup.name}}) {
        const QString problem = pathComponentProblem(value);
        if (!problem.isEmpty()) {
            dlog(QStringLiteral("cannot install %1: the %2 \"%3\" is not a plain file name, %4")
                     .arg(setup.id, QLatin1String(what), printable(value), problem));
            co_return InstallResult{};
        }
    }

    QString target = *folder;
    if (!target.endsWith(sep()))
        target += sep();
    target += setup.getCarString() + sep() + setup.track;
    if (!QDir().mkpath(target)) {
        dlog(QStringLiteral("cannot install %1: could not create %2").arg(setup.id, target));
        co_return InstallResult{};
    }
    const QString file = target + sep() + setup.name;
    const QByteArray bytes = setup.content.toUtf8();
    InstallResult result;
    if (QFileInfo::exists(file)) {
        QFile earlier(file);
        if (earlier.open(QIODevice::ReadOnly) && earlier.size() == bytes.size() &&
            earlier.readAll() == bytes) {
            dlog(QStringLiteral("%1 holds this setup already").arg(file));
            co_return InstallResult{.ok = true, .unchanged = true};
        }
        earlier.close();
        // The earlier file is copied away first and replaced in one step after: at every
        // moment the target holds the whole earlier file or the whole new one.
        QString error;
        result.earlier = SetupTrash::keepCopy(file, &error);
        if (!result.earlier) {
            dlog(QStringLiteral("cannot install %1: could not put the earlier %2 aside, %3")
                     .arg(setup.id, file, error));
            co_return InstallResult{};
        }
        dlog(QStringLiteral("the earlier %1 is now %2").arg(file, native(result.earlier->keptAt)));
    }
    const QString error = SetupTrash::replaceWhole(file, bytes, *folder);
    if (!error.isEmpty()) {
        if (result.earlier) // the earlier file stayed in place
            SetupTrash::dropCopy(*result.earlier);
        dlog(QStringLiteral("cannot install %1: %2").arg(setup.id, error));
        co_return InstallResult{};
    }
    dlog(QStringLiteral("%1%2%3 created").arg(target, sep(), setup.name));
    result.ok = true;
    co_return result;
}

QCoro::Task<UninstallResult> LocalManager::uninstall(const Setup &setup)
{
    dlog(QStringLiteral("[uninstall] %1").arg(setup.id));
    SetupPtr local;
    for (const auto &candidate : localSetups())
        if (candidate->equals(setup)) {
            local = candidate;
            break;
        }
    if (!local) {
        dlog(QStringLiteral("no local file holds %1, nothing uninstalled").arg(setup.id));
        co_return UninstallResult{};
    }
    if (!local->path) {
        dlog(QStringLiteral("CANNOT UNINSTALL SETUP!, path is null"));
        co_return UninstallResult{};
    }
    QString error;
    auto kept = SetupTrash::putAway(*local->path, &error);
    if (!kept) {
        dlog(QStringLiteral("could not uninstall %1: %2").arg(*local->path, error));
        co_return UninstallResult{};
    }
    dlog(QStringLiteral("%1 uninstalled, now %2").arg(*local->path, native(kept->keptAt)));
    co_await init();
    co_return UninstallResult{.ok = true, .kept = std::move(kept)};
}

QCoro::Task<bool> LocalManager::undoUninstall(const KeptSetup &kept)
{
    const QString error = SetupTrash::putBack(kept);
    if (!error.isEmpty()) {
        dlog(QStringLiteral("could not put %1 back: %2").arg(native(kept.original), error));
        co_return false;
    }
    dlog(QStringLiteral("%1 put back").arg(native(kept.original)));
    co_await init();
    co_return true;
}
