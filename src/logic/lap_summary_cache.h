// The lap figures of MoTeC logs, kept while their files stay as they were: a log is read
// again only when the size or the modification time of its .ld or its .ldx changed (the
// game writes a log while its session runs). Many logs are read on worker threads, so a
// page of thousands of logs never waits on the user-interface thread for their files.
#pragma once

#include "logic/lap_summary_reader.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class LapSummaryCache {
public:
    using Summaries = QHash<QString, std::optional<LapSummary>>; // by the .ld's path

    LapSummaryCache();

    // The figures of the log at `ldPath`, from the cache or read now. `readNow` tells
    // which. Safe on any thread; writes no log line.
    LapRead summaryOf(const QString &ldPath, bool *readNow = nullptr);

    // The figures of every log in `ldPaths`, read on the global thread pool where the cache
    // has none or the files changed; resumes on the awaiting thread, which writes the
    // debug log's line for each log read anew without figures. Afterwards the cache keeps
    // these logs only. The cache may go while this runs.
    QCoro::Task<Summaries> summariesOf(QStringList ldPaths);

    // The number of logs kept.
    qsizetype size() const;

private:
    // What a log's files were like when they were read: sizes (-1 when missing) and
    // modification times.
    struct Stamp {
        qint64 ldSize = -1;
        qint64 ldTime = 0;
        qint64 ldxSize = -1;
        qint64 ldxTime = 0;
        bool operator==(const Stamp &other) const = default;
    };
    struct Entry {
        Stamp stamp;
        LapRead read;
    };
    struct Store {
        mutable QMutex mutex;
        QHash<QString, Entry> entries;
    };

    static Stamp stampOf(const QString &ldPath);
    static LapRead lookUp(Store &store, const QString &ldPath, bool *readNow);

    std::shared_ptr<Store> store_;
};
