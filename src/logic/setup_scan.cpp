#include "setup_scan.h"

#include "general/folder_listing.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <qcoro/qcorofuture.h>
#include <variant>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

using Kind = FolderListing::Kind;

std::function<void(const QString &)> g_trackFolderHook;

#ifdef Q_OS_WIN
constexpr auto kPathCase = Qt::CaseInsensitive;
#else
constexpr auto kPathCase = Qt::CaseSensitive;
#endif

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool isInside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() &&
           path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'),
                           kPathCase);
}

QString skipped(const QString &shown, const QString &why)
{
    return QStringLiteral("skipped %1: %2").arg(native(shown), why);
}

QString namesNotUtf8(const QString &folder, qsizetype count)
{
    return count == 1 ? QStringLiteral("skipped an entry of %1: its name is not UTF-8 text")
                            .arg(native(folder))
                      : QStringLiteral("skipped %1 entries of %2: their names are not UTF-8 text")
                            .arg(count)
                            .arg(native(folder));
}

// A folder as the records and the log name it (through links, as the user sees it), and the
// folder that is read (where the links lead).
struct Place {
    QString shown;
    QString real;
    Place child(const QString &name) const { return {joined(shown, name), joined(real, name)}; }
};

// What a link leads to, when the scan may follow it; else why it is not followed.
struct Followed {
    QString real; // the canonical path of what the link leads to
    Kind kind = Kind::Other;
    QString problem;
};

// The rule of the file's head comment: a link is followed within the Setups folder (for a
// setup file also within its car folder); one where a car or track folder belongs also to a
// folder of the user's own that does not hold the Setups folder.
Followed follow(const QString &link, bool folderExpected, const QString &setupsReal,
                const QString &carReal)
{
    const QString real = QFileInfo(link).canonicalFilePath();
    if (real.isEmpty())
        return {.problem = QStringLiteral("a link that leads nowhere")};
    const QFileInfo target(real);
    const Kind kind = target.isDir() ? Kind::Folder : target.isFile() ? Kind::File : Kind::Other;
    if (isInside(real, setupsReal) || (!folderExpected && isInside(real, carReal)))
        return {real, kind, {}};
    if (!folderExpected)
        return {.problem = QStringLiteral("a link that leads out of the Setups folder, to %1")
                               .arg(native(real))};
    if (real.compare(setupsReal, kPathCase) == 0 || isInside(setupsReal, real) ||
        QDir(real).isRoot())
        return {.problem = QStringLiteral("a link to %1, a folder that holds the Setups folder")
                               .arg(native(real))};
#ifdef Q_OS_UNIX
    if (target.ownerId() != uint(::geteuid()))
        return {.problem =
                    QStringLiteral("a link to %1, a folder of another user").arg(native(real))};
#endif
    return {real, kind, {}};
}

// Where a car or track folder belongs: the folder the entry is or leads to, or the log line
// that says why it is passed over.
std::variant<Place, QString> folderAt(const Place &parent, const FolderListing::Entry &entry,
                                      const char *what, const QString &setupsReal)
{
    Place place = parent.child(entry.name);
    Kind kind = entry.kind;
    if (kind == Kind::Link) {
        const Followed link = follow(place.real, true, setupsReal, {});
        if (!link.problem.isEmpty())
            return skipped(place.shown, link.problem);
        place.real = link.real;
        kind = link.kind;
    }
    switch (kind) {
    case Kind::Folder:
        return place;
    case Kind::File:
        return skipped(place.shown,
                       QStringLiteral("a file where a %1 folder belongs").arg(QLatin1String(what)));
    default:
        return skipped(place.shown, QStringLiteral("a pipe, a socket or a device where a %1 "
                                                   "folder belongs")
                                        .arg(QLatin1String(what)));
    }
}

// A track folder to read, in the order the walk met it.
struct TrackFolder {
    Place place;
    QString track;
    QString carReal; // the car folder it lies in, where links of its files may lead
};

// One step of the walk over the car folders: a track folder, or the log line of an entry
// passed over. The track folders are read afterwards, in parallel; their results are then
// put together in the walk's order.
struct Step {
    std::variant<QString, TrackFolder> what;
    SetupList setups;
    QStringList logLines;
    QList<std::pair<QString, ScanMemo::File>> memo;
    qsizetype filesRead = 0;
};

// The earlier record of the file at `path`, when the file cannot have changed since: the
// same stamp, and a stamp older than the earlier scan by more than a tick of a coarse clock.
const ScanMemo::File *unchanged(const ScanMemo *previous, const QString &path,
                                const FileStamp &stamp)
{
    if (!previous)
        return nullptr;
    const auto at = previous->files.constFind(path);
    if (at == previous->files.cend() || !(at->stamp == stamp) ||
        stamp.latestMs() >= previous->startedMs - ScanMemo::kSettleMs)
        return nullptr;
    return &*at;
}

// Reads every file of one track folder into `step`.
void readTrackFolder(Step &step, const ScanMemo *previous, const QString &setupsReal)
{
    const auto &folder = std::get<TrackFolder>(step.what);
    if (g_trackFolderHook)
        g_trackFolderHook(native(folder.place.shown));
    const FolderListing files = FolderListing::read(folder.place.real);
    if (!files.ok) {
        step.logLines.append(
            skipped(folder.place.shown, QStringLiteral("the folder cannot be read")));
        return;
    }
    if (files.namesNotUtf8 > 0)
        step.logLines.append(namesNotUtf8(folder.place.shown, files.namesNotUtf8));
    const QString notRegular = QStringLiteral("a pipe, a socket or a device, not a setup file");
    const QString tooLarge = QStringLiteral("larger than a setup file can be");
    for (const auto &file : files.entries) {
        // A name starting with "." (.gitkeep, .DS_Store, a partial file of an import): the
        // bookkeeping of some program, never a setup.
        if (file.name.startsWith(QLatin1Char('.')))
            continue;
        const Place at = folder.place.child(file.name);
        const QString path = native(at.shown);
        QString readFrom = at.real;
        Kind kind = file.kind;
        // A file reached through a link is read each time: its stamp is not the link's.
        const bool direct = kind != Kind::Link;
        if (!direct) {
            const Followed link = follow(at.real, false, setupsReal, folder.carReal);
            if (!link.problem.isEmpty()) {
                step.logLines.append(skipped(at.shown, link.problem));
                continue;
            }
            readFrom = link.real;
            kind = link.kind;
        }
        if (kind == Kind::Folder) {
            step.logLines.append(
                skipped(at.shown, QStringLiteral("a folder where a setup file belongs")));
            continue;
        }
        if (kind != Kind::File) {
            step.logLines.append(skipped(at.shown, notRegular));
            continue;
        }
        if (direct && file.stamp.size > SetupScan::kMaxSetupBytes) {
            step.logLines.append(skipped(at.shown, tooLarge));
            continue;
        }
        if (const ScanMemo::File *earlier =
                direct ? unchanged(previous, path, file.stamp) : nullptr) {
            auto setup = Setup::sameFile(*earlier->setup, path);
            step.memo.append({path, {earlier->stamp, setup}});
            step.setups.append(std::move(setup));
            continue;
        }
        const RegularFile read =
            RegularFile::read(readFrom, SetupScan::kMaxSetupBytes, Setup::kReadPadding);
        ++step.filesRead;
        switch (read.problem) {
        case RegularFile::Problem::None:
            break;
        case RegularFile::Problem::NotRegular:
            step.logLines.append(skipped(at.shown, notRegular));
            continue;
        case RegularFile::Problem::TooLarge:
            step.logLines.append(skipped(at.shown, tooLarge));
            continue;
        case RegularFile::Problem::Failed:
            step.logLines.append(skipped(at.shown, read.error));
            continue;
        }
        auto setup = Setup::fromFile(file.name, read.bytes, folder.track, path);
        if (direct)
            step.memo.append({path, {read.stamp, setup}});
        step.setups.append(std::move(setup));
    }
}

// The walk over the car folders: each track folder in listing order, with the lines of the
// entries passed over in between.
std::vector<Step> walkCarFolders(const Place &root, const QString &setupsReal)
{
    std::vector<Step> steps;
    const auto line = [&steps](QString text) { steps.push_back({std::move(text), {}, {}, {}}); };
    const FolderListing cars = FolderListing::read(root.real);
    if (cars.namesNotUtf8 > 0)
        line(namesNotUtf8(root.shown, cars.namesNotUtf8));
    for (const auto &carEntry : cars.entries) {
        // Files lying in the Setups folder (x.json), and names starting with ".".
        if (carEntry.name.contains(QLatin1Char('.')))
            continue;
        auto carAt = folderAt(root, carEntry, "car", setupsReal);
        if (auto *problem = std::get_if<QString>(&carAt)) {
            line(std::move(*problem));
            continue;
        }
        const Place car = std::get<Place>(std::move(carAt));
        const FolderListing tracks = FolderListing::read(car.real);
        if (!tracks.ok) {
            line(skipped(car.shown, QStringLiteral("the folder cannot be read")));
            continue;
        }
        if (tracks.namesNotUtf8 > 0)
            line(namesNotUtf8(car.shown, tracks.namesNotUtf8));
        for (const auto &trackEntry : tracks.entries) {
            if (trackEntry.name.startsWith(QLatin1Char('.')))
                continue;
            auto trackAt = folderAt(car, trackEntry, "track", setupsReal);
            if (auto *problem = std::get_if<QString>(&trackAt))
                line(std::move(*problem));
            else
                steps.push_back(
                    {TrackFolder{std::get<Place>(std::move(trackAt)), trackEntry.name, car.real},
                     {},
                     {},
                     {}});
        }
    }
    return steps;
}

// Calls work(i) for every i below count, on the calling thread and on whichever threads of
// the global pool are free right now, and returns when every call has returned. It never
// waits for a thread to become free: a queued task of the global pool is not run by the
// thread that waits for it, so a scan that waited for queued work while itself holding a
// pool thread could wait for ever once every pool thread did the same.
template <typename Work> void forEachIndex(qsizetype count, const Work &work)
{
    std::atomic<qsizetype> next{0};
    const auto drain = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            work(i);
    };
    QSemaphore helpersDone;
    int helpers = 0;
    QThreadPool *pool = QThreadPool::globalInstance();
    while (helpers + 1 < count && pool->tryStart([&] {
        drain();
        helpersDone.release();
    }))
        ++helpers;
    drain();
    helpersDone.acquire(helpers);
}

// The threads the scans run on, apart from the global pool: each scan has one of its own,
// so that a scan held up (a file that blocks on open) holds up no other scan.
QThreadPool &scanThreads()
{
    struct ScanThreads : QThreadPool {
        ScanThreads() { setMaxThreadCount(16); }
    };
    static ScanThreads pool;
    return pool;
}

QCoro::Task<ScanResult> awaitScan(QFuture<ScanResult> scan)
{
    co_return co_await scan;
}

} // namespace

ScanResult SetupScan::scan(const QString &setupsFolder, const ScanMemo *previous)
{
    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    QString rootPath = QDir::fromNativeSeparators(setupsFolder);
    while (rootPath.size() > 1 && rootPath.endsWith(QLatin1Char('/')) && !QDir(rootPath).isRoot())
        rootPath.chop(1);
    const Place root{rootPath, rootPath};
    const QString setupsReal = QFileInfo(rootPath).canonicalFilePath();

    std::vector<Step> steps = walkCarFolders(root, setupsReal);
    std::vector<Step *> folders;
    for (auto &step : steps)
        if (std::holds_alternative<TrackFolder>(step.what))
            folders.push_back(&step);
    // The track folders are independent: each is read by whichever thread comes to it
    // first, the calling one included.
    forEachIndex(qsizetype(folders.size()),
                 [&](qsizetype i) { readTrackFolder(*folders[i], previous, setupsReal); });

    ScanResult result;
    auto memo = std::make_shared<ScanMemo>();
    memo->startedMs = startedMs;
    qsizetype count = 0;
    for (const auto &step : steps)
        count += step.setups.size();
    result.setups->reserve(count);
    memo->files.reserve(count);
    for (auto &step : steps) {
        if (const auto *line = std::get_if<QString>(&step.what))
            result.logLines.append(*line);
        result.logLines.append(step.logLines);
        result.setups->append(std::move(step.setups));
        for (auto &[path, file] : step.memo)
            memo->files.emplace(path, std::move(file));
        result.filesRead += step.filesRead;
    }
    result.logLines.append(QStringLiteral("found %1 local setups.").arg(count));
    sortByName(*result.setups);
    result.memo = std::move(memo);
    return result;
}

void SetupScan::release(std::shared_ptr<SetupList> list, std::shared_ptr<const ScanMemo> memo)
{
    if (!list && !memo)
        return;
    QThreadPool::globalInstance()->start(
        [list = std::move(list), memo = std::move(memo)]() mutable {
            memo.reset();
            list.reset();
#ifdef __GLIBC__
            // The records were made on several threads and so in several of the allocator's
            // arenas; freed there they would stay with the process, a list's worth of memory.
            malloc_trim(0);
#endif
        });
}

QCoro::Task<ScanResult> SetupScan::start(const QString &setupsFolder,
                                         std::shared_ptr<const ScanMemo> previous)
{
    // Not a coroutine itself: the scan's arguments go into the call before anything waits.
    return awaitScan(begin(setupsFolder, std::move(previous)));
}

QFuture<ScanResult> SetupScan::begin(const QString &setupsFolder,
                                     std::shared_ptr<const ScanMemo> previous)
{
    return QtConcurrent::run(&scanThreads(), [setupsFolder, previous = std::move(previous)] {
        return SetupScan::scan(setupsFolder, previous.get());
    });
}

void SetupScan::waitForScans()
{
    scanThreads().waitForDone();
}

void SetupScan::setTrackFolderHook(std::function<void(const QString &trackFolder)> hook)
{
    g_trackFolderHook = std::move(hook);
}
