// Reading files that must be plain files, and the stamp that tells whether one has changed.
// A pipe, a socket or a device where a file is expected is never opened for reading in a way
// that could wait, and never read.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What the file system says about a file's content. Two equal stamps of one path mean the
// file was not written in between, unless it was written twice within one tick of the file
// system's clock with the same size; the caller must allow for that tick.
struct FileStamp {
    qint64 size = -1;
    qint64 modifiedNs = 0; // the last write of the content, since the epoch
    qint64 changedNs = 0;  // the last change of the content or the entry (ctime); 0: unknown
    quint64 inode = 0;     // the file's identity on its device; 0: unknown
    quint64 device = 0;

    bool operator==(const FileStamp &) const = default;
    // The later of the two times, in milliseconds since the epoch.
    qint64 latestMs() const;
};

class RegularFile {
public:
    enum class Problem {
        None,
        NotRegular, // a folder, a pipe, a socket, a device or a link
        TooLarge,
        Failed, // could not be opened or read; `error` says why
    };

    // Opens `path` without following a link and without waiting (a pipe), makes sure it is
    // a regular file of at most `maxBytes`, and reads it whole, with `padding` spare bytes
    // of capacity (zeros) past the end. A file that shrank while it was read keeps what
    // could be read.
    static RegularFile read(const QString &path, qint64 maxBytes, qsizetype padding = 0);

    QByteArray bytes;
    Problem problem = Problem::None;
    QString error;
    // The file as it was opened, before its first byte was read.
    FileStamp stamp;
};
