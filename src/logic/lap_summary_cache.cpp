/*
 * Keeps the result of reading each log under its .ld path, together with a stamp of both files,
 * and reads the log again when the stamp differs. A batch is split among pool workers that go
 * through the same lookup as a single request; the awaiting task merges their results and then
 * drops the logs not asked for. The entries sit in a shared store behind one mutex, and tasks and
 * workers hold that store themselves.
 */
#include "lap_summary_cache.h"

#include "general/debug_log.h"

#include <QFileInfo>
#include <QFuture>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

// What a worker hands back for one path. The flag lets the awaiting task log a failure once, when
// it was read, and not at each cached look.
struct Looked {
    QString path;
    LapRead read;
    bool readNow = false;
};

} // namespace

LapSummaryCache::LapSummaryCache() : store_(std::make_shared<Store>()) {}

LapSummaryCache::Stamp LapSummaryCache::stampOf(const QString &ldPath)
{
    // A missing file keeps the size -1, so it differs from an empty one with size 0, and a .ldx
    // that appears later changes the stamp.
    Stamp stamp;
    const QFileInfo ld(ldPath);
    if (ld.exists()) {
        stamp.ldSize = ld.size();
        stamp.ldTime = ld.lastModified().toMSecsSinceEpoch();
    }
    const QFileInfo ldx(LapSummaryReader::ldxPathOf(ldPath));
    if (ldx.exists()) {
        stamp.ldxSize = ldx.size();
        stamp.ldxTime = ldx.lastModified().toMSecsSinceEpoch();
    }
    return stamp;
}

LapRead LapSummaryCache::lookUp(Store &store, const QString &ldPath, bool *readNow)
{
    // The files are touched outside the lock, so workers wait for each other only around the hash.
    // Two threads may therefore read the same log at once; the later insert replaces the earlier.
    const Stamp stamp = stampOf(ldPath);
    {
        QMutexLocker lock(&store.mutex);
        const auto found = store.entries.constFind(ldPath);
        if (found != store.entries.constEnd() && found->stamp == stamp) {
            if (readNow)
                *readNow = false;
            return found->read;
        }
    }
    LapRead read = LapSummaryReader::read(ldPath);
    // A file written while it was read is read again at the next look: the stamp kept is
    // the one from before the read.
    {
        QMutexLocker lock(&store.mutex);
        // A read without a summary is kept too, so a broken log is not read again until one of its
        // files changes.
        store.entries.insert(ldPath, Entry{stamp, read});
    }
    if (readNow)
        *readNow = true;
    return read;
}

LapRead LapSummaryCache::summaryOf(const QString &ldPath, bool *readNow)
{
    return lookUp(*store_, ldPath, readNow);
}

QCoro::Task<LapSummaryCache::Summaries> LapSummaryCache::summariesOf(QStringList ldPaths)
{
    // The store, not the cache, is what the workers and the rest of this task hold.
    const std::shared_ptr<Store> store = store_;
    // One processor stays free for the user-interface thread.
    const int slices = std::max(1, QThreadPool::globalInstance()->maxThreadCount() - 1);
    QList<QFuture<QList<Looked>>> futures;
    for (int slice = 0; slice < slices && slice < ldPaths.size(); ++slice) {
        // The lambda captures copies, so a worker owns all it uses.
        futures.append(QtConcurrent::run([store, ldPaths, slice, slices] {
            QList<Looked> looked;
            // With 3 slices and 7 paths, slice 0 takes 0, 3 and 6, slice 1 takes 1 and 4, slice 2
            // takes 2 and 5: no path is left out or taken twice.
            for (qsizetype i = slice; i < ldPaths.size(); i += slices) {
                Looked one{ldPaths[i], {}, false};
                one.read = lookUp(*store, one.path, &one.readNow);
                looked.append(std::move(one));
            }
            return looked;
        }));
    }

    Summaries summaries;
    summaries.reserve(ldPaths.size());
    // All workers have been started by now, so waiting for them in order does not make them run
    // one after another.
    for (auto &future : futures) {
        const QList<Looked> looked = co_await future;
        for (const Looked &one : looked) {
            if (one.readNow && !one.read.summary)
                dlog(LapSummaryReader::problemLine(one.path, one.read.problem));
            summaries.insert(one.path, one.read.summary);
        }
    }

    const QSet<QString> asked(ldPaths.cbegin(), ldPaths.cend());
    // Locked only after the last wait, so the mutex is not held while the task is suspended.
    QMutexLocker lock(&store->mutex);
    store->entries.removeIf(
        [&asked](QHash<QString, Entry>::iterator entry) { return !asked.contains(entry.key()); });
    co_return summaries;
}

qsizetype LapSummaryCache::size() const
{
    QMutexLocker lock(&store_->mutex);
    return store_->entries.size();
}
