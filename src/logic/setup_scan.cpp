#include "setup_scan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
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

namespace {

constexpr auto kEveryEntry = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A name starting with "." (.gitkeep, .DS_Store, .git): the bookkeeping of some other
// program, never a track folder or a setup.
bool isHidden(const QFileInfo &entry)
{
    return entry.fileName().startsWith('.');
}

// Why an entry where a car or track folder belongs cannot be scanned as one; empty when it
// can.
QString folderProblem(const QFileInfo &entry, const char *what)
{
    if (!entry.isDir())
        return QStringLiteral("skipped %1: a file where a %2 folder belongs")
            .arg(native(entry.filePath()), QLatin1String(what));
    if (!entry.isReadable())
        return QStringLiteral("skipped %1: the folder cannot be read")
            .arg(native(entry.filePath()));
    return {};
}

// A track folder to read, in the order the walk met it.
struct TrackFolder {
    QString path;
    QString track;
};

// One step of the walk over the car folders: a track folder, or the log line of an entry
// passed over. The track folders are read afterwards, in parallel; their results are then
// put together in the walk's order.
struct Step {
    std::variant<QString, TrackFolder> what;
    SetupList setups;
    QStringList logLines;
};

// The bytes of a setup file, with Setup::kReadPadding spare bytes of capacity, or the line
// that says why the file was passed over.
std::variant<QByteArray, QString> readSetupFile(const QString &path)
{
    // Unbuffered: the file is read once, straight into its own array.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QStringLiteral("skipped %1: %2").arg(native(path), file.errorString());
    const qint64 size = file.size();
    if (size > SetupScan::kMaxSetupBytes)
        return QStringLiteral("skipped %1: larger than a setup file can be").arg(native(path));
    // The padding is zeros: the car read looks at it without being led by it, and tools
    // that watch for reads of memory never written stay quiet.
    QByteArray bytes(qsizetype(size) + Setup::kReadPadding, '\0');
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(bytes.data() + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    // Shrinking keeps the capacity. A file that shrank since its size was taken keeps what
    // could be read.
    bytes.resize(qsizetype(got));
    return bytes;
}

// Reads every file of one track folder into `step`.
void readTrackFolder(Step &step)
{
    const auto &folder = std::get<TrackFolder>(step.what);
    QDirIterator files(folder.path, kEveryEntry);
    while (files.hasNext()) {
        files.next();
        const QFileInfo file = files.fileInfo();
        if (isHidden(file))
            continue;
        const QString filePath = file.filePath();
        if (file.isDir()) {
            step.logLines.append(QStringLiteral("skipped %1: a folder where a setup file belongs")
                                     .arg(native(filePath)));
            continue;
        }
        auto read = readSetupFile(filePath);
        if (auto *problem = std::get_if<QString>(&read)) {
            step.logLines.append(*problem);
            continue;
        }
        step.setups.append(Setup::fromFile(file.fileName(), std::get<QByteArray>(read),
                                           folder.track, native(filePath)));
    }
}

// The walk over the car folders: each track folder in listing order, with the lines of the
// entries passed over in between.
std::vector<Step> walkCarFolders(const QString &setupsFolder)
{
    std::vector<Step> steps;
    QDirIterator cars(setupsFolder, kEveryEntry);
    while (cars.hasNext()) {
        cars.next();
        const QFileInfo car = cars.fileInfo();
        if (car.fileName().contains('.'))
            continue;
        if (QString problem = folderProblem(car, "car"); !problem.isEmpty()) {
            steps.push_back({std::move(problem), {}, {}});
            continue;
        }
        QDirIterator tracks(car.filePath(), kEveryEntry);
        while (tracks.hasNext()) {
            tracks.next();
            const QFileInfo track = tracks.fileInfo();
            if (isHidden(track))
                continue;
            if (QString problem = folderProblem(track, "track"); !problem.isEmpty())
                steps.push_back({std::move(problem), {}, {}});
            else
                steps.push_back({TrackFolder{track.filePath(), track.fileName()}, {}, {}});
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

} // namespace

ScanResult SetupScan::scan(const QString &setupsFolder)
{
    std::vector<Step> steps = walkCarFolders(setupsFolder);
    std::vector<Step *> folders;
    for (auto &step : steps)
        if (std::holds_alternative<TrackFolder>(step.what))
            folders.push_back(&step);
    // The track folders are independent: each is read by whichever thread comes to it
    // first, the calling one included.
    forEachIndex(qsizetype(folders.size()), [&](qsizetype i) { readTrackFolder(*folders[i]); });

    ScanResult result;
    qsizetype count = 0;
    for (const auto &step : steps)
        count += step.setups.size();
    result.setups->reserve(count);
    for (auto &step : steps) {
        if (const auto *line = std::get_if<QString>(&step.what))
            result.logLines.append(*line);
        result.logLines.append(step.logLines);
        result.setups->append(std::move(step.setups));
    }
    result.logLines.append(QStringLiteral("found %1 local setups.").arg(count));
    sortByName(*result.setups);
    return result;
}

void SetupScan::release(std::shared_ptr<SetupList> list)
{
    if (!list)
        return;
    QThreadPool::globalInstance()->start([list = std::move(list)]() mutable {
        list.reset();
#ifdef __GLIBC__
        // The records were made on several threads and so in several of the allocator's
        // arenas; freed there they would stay with the process, a list's worth of memory.
        malloc_trim(0);
#endif
    });
}

QCoro::Task<ScanResult> SetupScan::start(const QString &setupsFolder)
{
    co_return co_await QtConcurrent::run(&scanThreads(), &SetupScan::scan, setupsFolder);
}
