// The direct entries of one folder, each as the folder holds it: a link is an entry of its
// own kind, not what it leads to. Names the program cannot hold as text (bytes that are not
// UTF-8, where names are bytes) are counted instead of being dropped unseen.
#pragma once

#include "regular_file.h"

#include <QList>
#include <QString>

class FolderListing {
public:
    enum class Kind {
        Folder,
        File,  // a regular file
        Link,  // a symbolic link or a junction, whatever it leads to
        Other, // a pipe, a socket, a device
    };
    struct Entry {
        QString name;
        Kind kind;
        FileStamp stamp; // of the entry itself
    };

    // Lists `folder` in the order the file system gives (unsorted).
    static FolderListing read(const QString &folder);

    // False when the folder could not be opened; `error` says why.
    bool ok = false;
    QString error;
    QList<Entry> entries;
    // Entries left out because their names are not UTF-8.
    qsizetype namesNotUtf8 = 0;
};
