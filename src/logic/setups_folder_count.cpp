/*
 * Counts the car folders in a folder and the files two levels below them, then words both counts
 * as one line of text. The walk looks only at names and kinds of entries and opens no file. A
 * folder that is missing or can't be listed yields no entries and so adds nothing.
 */
#include "setups_folder_count.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>

namespace {

// Hidden entries are listed too, so on Windows the hidden attribute excludes nothing; the name
// checks in of() decide.
const auto kEntries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

bool hidden(const QFileInfo &entry)
{
    return entry.fileName().startsWith(QLatin1Char('.'));
}

} // namespace

SetupsFolderCount SetupsFolderCount::of(const QString &folder)
{
    SetupsFolderCount count;
    QDirIterator cars(folder, kEntries);
    while (cars.hasNext()) {
        const QFileInfo car = cars.nextFileInfo();
        // A dot anywhere rules out a car folder ("car.old"), while tracks and files are skipped
        // only for a leading one.
        if (car.fileName().contains(QLatin1Char('.')) || !car.isDir())
            continue;
        // Counted before its tracks are read, so an empty car folder still counts.
        ++count.carFolders;
        QDirIterator tracks(car.filePath(), kEntries);
        while (tracks.hasNext()) {
            const QFileInfo track = tracks.nextFileInfo();
            if (hidden(track) || !track.isDir())
                continue;
            QDirIterator files(track.filePath(), kEntries);
            while (files.hasNext()) {
                const QFileInfo file = files.nextFileInfo();
                if (!hidden(file) && !file.isDir())
                    ++count.setups;
            }
        }
    }
    return count;
}

QString SetupsFolderCount::summary() const
{
    if (carFolders == 0)
        return QCoreApplication::translate(
            "SetupsFolderCount",
            "no car folders here — the Setups folder holds one folder per car");
    // Fixed locale: 1234 reads "1,234" whatever the system's language.
    const QLocale numbers(QLocale::English, QLocale::UnitedStates);
    const QString cars = carFolders == 1
                             ? QCoreApplication::translate("SetupsFolderCount", "%1 car folder")
                             : QCoreApplication::translate("SetupsFolderCount", "%1 car folders");
    const QString files = setups == 1
                              ? QCoreApplication::translate("SetupsFolderCount", "%1 setup")
                              : QCoreApplication::translate("SetupsFolderCount", "%1 setups");
    return QCoreApplication::translate("SetupsFolderCount", "%1, %2")
        .arg(cars.arg(numbers.toString(carFolders)), files.arg(numbers.toString(setups)));
}
