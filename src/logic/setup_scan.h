// The scan of a Setups folder: the walk over car and track folders and the reading and
// hashing of every setup file, on worker threads. It touches no process-wide state and
// writes no log line itself; the caller lands the result on the user-interface thread.
#pragma once

#include "domain/setup.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>

// What one scan found.
struct ScanResult {
    // Every setup file, sorted by name as sortByName() sorts.
    std::shared_ptr<SetupList> setups = std::make_shared<SetupList>();
    // The log lines of the scan in the order of the walk, "found {count} local setups."
    // last.
    QStringList logLines;
};

class SetupScan {
public:
    // Files larger than this are not setups the game wrote; the scan passes them over.
    static constexpr qint64 kMaxSetupBytes = 1024 * 1024;

    // Scans on a thread of its own, helped by the free threads of the global pool; the task
    // resumes on the thread that awaits it.
    static QCoro::Task<ScanResult> start(const QString &setupsFolder);

    // The same scan on the calling thread, with the track folders spread over the free
    // threads of the global pool.
    static ScanResult scan(const QString &setupsFolder);

    // Lets go of a list on the thread pool. Freeing the records of a large scan takes longer
    // than a frame; the records nobody else holds are freed there, the others live on.
    static void release(std::shared_ptr<SetupList> list);
};
