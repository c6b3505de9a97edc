#include "local_manager.h"

#include "general/debug_log.h"
#include "general/json_value.h"
#include "general/path_component.h"
#include "general/start_chain.h"
#include "general/whole_file.h"
#include "logic/access_handler.h"
#include "logic/app_context.h"
#include "logic/catalogue_icons.h"
#include "logic/service_protocol.h"
#include "logic/setup_scan.h"
#include "logic/steam_game_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <qcoro/qcorofuture.h>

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
            c = QLatin1Char('?');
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

LocalManager::LocalManager(AppContext &context, AccessHandler &access, CatalogueIcons &icons)
    : context_(context), access_(access), icons_(icons)
{
}

LocalManager::~LocalManager() = default;

SetupList LocalManager::localSetups() const
{
    return scannedSetups_ ? *scannedSetups_ : SetupList{};
}

void LocalManager::setSetupsFolder(const QString &folder)
{
    setupsFolder_ = folder;
}

void LocalManager::setScannedSetups(std::shared_ptr<SetupList> setups)
{
    scanLanded_ = ++scansStarted_;
    scannedSetups_ = std::move(setups);
    emit setupsScanned();
}

void LocalManager::followFile(const QString &path, SetupPtr record)
{
    if (!scannedSetups_)
        return;
    const QString file = QDir::cleanPath(QDir::fromNativeSeparators(path));
    auto list = std::make_shared<SetupList>(*scannedSetups_);
    list->removeIf([&](const SetupPtr &s) {
        return s->path && QDir::cleanPath(QDir::fromNativeSeparators(*s->path)) == file;
    });
    if (record)
        list->append(std::move(record));
    sortByName(*list);
    scannedSetups_ = list;
    emit setupsScanned();
}

void LocalManager::stopWatch()
{
    delete timer_;
    timer_ = nullptr;
}

bool LocalManager::isWatching() const
{
    return timer_ != nullptr;
}

void LocalManager::setMotecOnlineCache(std::optional<JsonArray> uploads)
{
    motecOnlineCache_ = std::move(uploads);
    if (markUploaded())
        emit motecLogsChanged();
}

void LocalManager::forgetUploads()
{
    motecOnlineCache_.reset();
}

void LocalManager::markSent(const QString &logName, const QString &setupId)
{
    // Kept as the service would list it, so that the next rescan of the folder marks the
    // log again without asking.
    JsonObject entry;
    entry.insert(Protocol::Key::ownerId, JsonValue(QString::number(access_.userId())));
    entry.insert(Protocol::Key::filename, JsonValue(logName));
    entry.insert(Protocol::Key::setupId, JsonValue(setupId));
    if (motecOnlineCache_)
        motecOnlineCache_->append(JsonValue(entry));
    bool changed = false;
    for (const MotecLogPtr &log : std::as_const(*motecLogs_))
        if (log->name == logName && log->setupId != setupId) {
            log->setupId = setupId;
            changed = true;
            break;
        }
    if (changed)
        emit motecLogsChanged();
}

QCoro::Task<bool> LocalManager::init()
{
    const QPointer<LocalManager> self(this);
    if (context_.closing())
        co_return false;
    SettingsHandler &settings = context_.settings();

    // The saved folder, when it exists.
    if (settings.loaded) {
        const QString saved = settings.getSetting(QStringLiteral("setup_path")).value.toString();
        if (!saved.isEmpty() && QFileInfo(saved).isDir()) {
            setupsFolder_ = saved;
            setupsFolderFound_ = true;
            dlog(
                QStringLiteral("Using saved ACC Setups folder, loading setups... - %1").arg(saved));
        }
    }

    // The Documents folder is looked at on every run.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto game = firstEntryContaining(documents, kGameFolder);

    // Detection, while no Setups folder has been settled in this run of the program.
    if (!setupsFolderFound_) {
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
        setupsFolder_ = directoryForm(*setups);
        setupsFolderFound_ = true;
        settings.updateSetting(QStringLiteral("setup_path"), *setupsFolder_);
        dlog(QStringLiteral("Successfully detected ACC Setups folder, loading setups... - %1")
                 .arg(*setupsFolder_));
    }
    const QString setupsFolder = *setupsFolder_;

    // The scan reads and hashes the files on worker threads while the MoTeC watch's first
    // tick waits on the service; its list, sorted, and its log lines are taken in below,
    // after the tick's, where the process-wide state is written. Scans land in the order
    // they started, so an overlapping earlier run cannot put back an older list. Files whose
    // stamp the last landed scan saw unchanged are not read again.
    const quint64 number = ++scansStarted_;
    QFuture<ScanResult> scan = SetupScan::begin(setupsFolder, scanMemo_);
    // Within a load, the pictures of the scanned files' cars are asked for as soon as the
    // scan ends, while the tick may still wait.
    scan.then(this, [this](const ScanResult &scanned) {
        if (scanned.setups)
            icons_.askAheadCarIcons(*scanned.setups);
    });

    // The MoTeC folder beside the Setups folder.
    const auto motec =
        firstEntryContaining(parentFolder(setupsFolder), sep() + QStringLiteral("MoTeC"));
    if (motec && motec->isDir()) {
        motecFolder_ = directoryForm(*motec);
        dlog(QStringLiteral("Successfully detected Motec folder - %1").arg(*motecFolder_));

        // The watch: one tick now, then one every second.
        motecOnlineCache_.reset();
        co_await updateMotec();
        if (!self || context_.closing())
            co_return false;
        if (!timer_) {
            timer_ = new QTimer(this);
            timer_->setTimerType(Qt::PreciseTimer);
            timer_->setInterval(1000);
            connect(timer_, &QTimer::timeout, this,
                    [this] { startChain(updateMotec(), "the MoTeC watch"); });
            timer_->start();
        }
    } else {
        motecFolder_.reset();
        dlog(QStringLiteral("Could not detect Motec folder, cannot load Motec data"));
    }

    ScanResult scanned = co_await scan;
    if (!self)
        co_return false;
    for (const QString &line : std::as_const(scanned.logLines))
        dlog(line);
    if (number > scanLanded_) {
        scanLanded_ = number;
        SetupScan::release(std::exchange(scannedSetups_, std::move(scanned.setups)),
                           std::exchange(scanMemo_, std::move(scanned.memo)));
        emit setupsScanned();
    }
    co_return true;
}

QCoro::Task<void> LocalManager::updateMotec()
{
    const QPointer<LocalManager> self(this);
    const auto folder = motecFolder_;
    if (!folder)
        co_return;

    // Lists the log files: entries whose path ends in "ld". A folder that cannot be listed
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

    // Rebuilds the records when the number of log files changed (only the count is compared).
    // A file still there keeps its record, and with it what is known of it (its upload); new
    // files get new records.
    bool changed = false;
    if (files.size() != _motecFiles.size() || _motecFiles.isEmpty()) {
        dlog(QStringLiteral("NEW MOTEC FILE DETECTED!"));
        _motecFiles = files;
        QHash<QString, MotecLogPtr> earlier;
        for (const MotecLogPtr &log : std::as_const(*motecLogs_))
            if (log->path)
                earlier.insert(*log->path, log);
        const auto logs = motecLogs_;
        logs->clear();
        for (const QString &path : files) {
            const MotecLogPtr kept = earlier.value(path);
            logs->append(kept ? kept : Motec_log::fromPath(path));
        }
        // Icons and order once for the whole list, not again after every record.
        co_await icons_.assosiacteTrackIcons(*logs);
        if (!self || context_.closing())
            co_return;
        co_await icons_.getCaricons(*logs);
        if (!self || context_.closing())
            co_return;
        std::stable_sort(logs->begin(), logs->end(), newerFirst);
        rebuildLogIndex();
        changed = true;
    }

    // Marks each log that one of the user's uploads was sent with.
    if (!motecOnlineCache_) {
        co_await _loadMotecOnlineCache();
        if (!self || context_.closing())
            co_return;
    }
    changed = markUploaded() || changed;
    if (changed)
        emit motecLogsChanged();
}

void LocalManager::rebuildLogIndex()
{
    _logsByName.clear();
    for (auto log = motecLogs_->crbegin(); log != motecLogs_->crend(); ++log)
        _logsByName.insert((*log)->name, *log);
}

bool LocalManager::markUploaded()
{
    if (!motecOnlineCache_ || motecLogs_->isEmpty())
        return false;
    const QString me = QString::number(access_.userId());
    bool changed = false;
    for (const JsonValue &entry : std::as_const(*motecOnlineCache_)) {
        const JsonObject upload = entry.toObject();
        if (upload.value(Protocol::Key::ownerId).plainText() != me)
            continue;
        const JsonValue filename = upload.value(Protocol::Key::filename);
        const JsonValue setupId = upload.value(Protocol::Key::setupId);
        if (!filename.isString() || !setupId.isString())
            continue;
        const auto log = _logsByName.value(filename.toString());
        if (log && log->setupId != setupId.toString()) {
            log->setupId = setupId.toString();
            changed = true;
        }
    }
    return changed;
}

QCoro::Task<void> LocalManager::_loadMotecOnlineCache()
{
    const QPointer<LocalManager> self(this);
    const JsonArray uploads = (co_await access_.requestKeptList(Protocol::kGetMotec)).value;
    if (!self || context_.closing())
        co_return;
    motecOnlineCache_ = uploads;
    dlog(QStringLiteral("found %1 uploaded motec-logs").arg(uploads.size()));
}

QCoro::Task<InstallResult> LocalManager::installSetup(const Setup &setup)
{
    dlog(QStringLiteral("[install] %1").arg(setup.id));
    const auto folder = setupsFolder_;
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
    const QString written = native(QDir::cleanPath(file));
    followFile(written, Setup::fromFile(setup.name, bytes, setup.track, written));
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
    followFile(*local->path, nullptr);
    UninstallResult result{.ok = true, .kept = std::move(kept)};
    co_await init();
    co_return result;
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
