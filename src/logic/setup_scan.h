// The scan of a Setups folder: the walk over car and track folders and the reading and
// hashing of every setup file, on worker threads. It touches no process-wide state and
// writes no log line itself; the caller lands the result on the user-interface thread.
//
// What the walk reads: car folders in the Setups folder, track folders in those, regular
// files in those. A pipe, a socket or a device is never opened, and a name that is not UTF-8
// is passed over with a line naming its folder. A link is followed when what it leads to lies
// inside the Setups folder (for a setup file: inside the Setups folder or the car folder being
// read). A link where a car or track folder belongs may also lead out of the Setups folder, to
// a folder that belongs to the user running the program and does not hold the Setups folder:
// so a car folder kept elsewhere is read, and a link to "/" or to the home folder is not.
#pragma once

#include "domain/setup.h"
#include "general/regular_file.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

// What a scan knew of each file it read, so that the next scan reads again only the files
// whose stamp changed.
struct ScanMemo {
    struct File {
        FileStamp stamp;
        SetupPtr setup; // the record made of it; only its fixed fields are read again
    };
    QHash<QString, File> files; // by the path the record holds
    // When the scan began, in milliseconds since the epoch. A file whose stamp lies within
    // kSettleMs before that may be written again without a change of its stamp (a clock that
    // ticks in whole seconds, or two seconds on FAT): the next scan reads it again.
    qint64 startedMs = 0;
    static constexpr qint64 kSettleMs = 2000;
};

// What one scan found.
struct ScanResult {
    // Every setup file, sorted by name as sortByName() sorts.
    std::shared_ptr<SetupList> setups = std::make_shared<SetupList>();
    // The log lines of the scan in the order of the walk, "found {count} local setups."
    // last.
    QStringList logLines;
    // What the next scan may take over.
    std::shared_ptr<const ScanMemo> memo;
    // The files opened and read; the others were taken over from the previous scan.
    qsizetype filesRead = 0;
};

class SetupScan {
public:
    // Files larger than this are not setups the game wrote; the scan passes them over.
    static constexpr qint64 kMaxSetupBytes = 1024 * 1024;

    // Scans on a thread of its own, helped by the free threads of the global pool; the task
    // resumes on the thread that awaits it. With `previous`, the files whose stamp is what
    // `previous` saw are not read again; the result is the same as without it.
    static QCoro::Task<ScanResult> start(const QString &setupsFolder,
                                         std::shared_ptr<const ScanMemo> previous = {});
    // The same scan, begun now; its result is awaited (or dropped) later.
    static QFuture<ScanResult> begin(const QString &setupsFolder,
                                     std::shared_ptr<const ScanMemo> previous = {});

    // The same scan on the calling thread, with the track folders spread over the free
    // threads of the global pool.
    static ScanResult scan(const QString &setupsFolder, const ScanMemo *previous = nullptr);

    // Lets go of a list and a memo on the thread pool. Freeing the records of a large scan
    // takes longer than a frame; the records nobody else holds are freed there, the others
    // live on.
    // Returns once every scan started so far has ended (the program is closing).
    static void waitForScans();
    static void release(std::shared_ptr<SetupList> list, std::shared_ptr<const ScanMemo> memo = {});

    // For tests: called with the path of each track folder just before it is read, on the
    // thread that reads it, so that a test can hold a scan there. Set it only while no scan
    // runs; an empty function removes it.
    static void setTrackFolderHook(std::function<void(const QString &trackFolder)> hook);
};
