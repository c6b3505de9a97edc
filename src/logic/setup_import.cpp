/*
 * Turns a dropped file into a checked record, and writes that record's bytes into the folder tree
 * of the setups. Reading and copying are separate steps: the copy works from the bytes held in the
 * record, so the source file is not opened a second time. Names are checked before they become
 * parts of a path. The copy refuses first, then creates folders, then writes a hidden partial file
 * and moves it to its final name; a step that fails after the write has begun removes the partial
 * file again.
 */
#include "setup_import.h"

#include "general/debug_log.h"
#include "general/file_move.h"
#include "general/json_reader.h"
#include "general/json_value.h"
#include "general/path_component.h"
#include "general/whole_file.h"
#include "logic/local_manager.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// In the names of the partial files of imports: ".<name>.tuneshelf-import-<random>".
const QString kPartialMark = QStringLiteral(".tuneshelf-import-");
// A partial file older than this was left by a crash.
constexpr qint64 kStalePartialSecs = 600;

// Removes the partial files that imports killed in `folder` left behind.
void removeStalePartials(const QString &folder)
{
    // The age limit spares the partial file of an import that is still running: one last modified
    // 5 minutes ago stays, one of 11 minutes ago goes.
    const QDateTime stale = QDateTime::currentDateTime().addSecs(-kStalePartialSecs);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // Both the leading dot and the mark must match, so a visible file that merely has the mark
        // in its name is kept.
        if (entry.fileName().startsWith(QLatin1Char('.')) &&
            entry.fileName().contains(kPartialMark) && entry.lastModified() < stale)
            QFile::remove(entry.filePath());
    }
}

} // namespace

// Cheap checks come first, the parse last. A refusal leaves `setup` empty and fills `problem`;
// success does the opposite.
SetupImport::Read SetupImport::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {{}, QStringLiteral("it is not a file")};
    if (info.size() > LocalManager::kMaxSetupBytes)
        return {{}, QStringLiteral("it is too large for a setup")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("it cannot be read: %1").arg(file.errorString())};
    // The file may have grown since its size was asked for, so the limit is checked again on what
    // was read. Asking for one byte more than allowed makes an oversized file show itself without
    // reading all of it.
    QByteArray bytes = file.read(LocalManager::kMaxSetupBytes + 1);
    file.close();
    if (bytes.size() > LocalManager::kMaxSetupBytes)
        return {{}, QStringLiteral("it is too large for a setup")};

    QString car;
    try {
        const JsonValue document = JsonReader::parseUtf8(bytes);
        if (!document.isObject())
            return {{}, QStringLiteral("it is not a JSON object")};
        const JsonValue carName = document.toObject().value(QStringLiteral("carName"));
        if (!carName.isString())
            return {{}, QStringLiteral("it names no car")};
        car = carName.toString();
    } catch (const std::exception &) {
        return {{}, QStringLiteral("it is not JSON text")};
    }
    // copyInto() makes a folder of this name, so a car name that is no plain path component is
    // refused here already.
    if (const QString problem = pathComponentProblem(car); !problem.isEmpty())
        return {{}, QStringLiteral("its car name is not a plain folder name, %1").arg(problem)};
    return {Dropped{path, info.fileName(), car, std::move(bytes)}, {}};
}

SetupImport::Outcome SetupImport::copyInto(const QString &setupsFolder, const Dropped &setup,
                                           const QString &track, QString *target)
{
    // The car is checked again although read() did so, because Dropped is an open struct that a
    // caller can fill in itself. The track and the file name are checked only here.
    for (const QString &name : {setup.car, track, setup.fileName}) {
        if (const QString problem = pathComponentProblem(name); !problem.isEmpty()) {
            dlog(QStringLiteral("not imported: \"%1\" is not a plain name, %2").arg(name, problem));
            return Outcome::Unsafe;
        }
    }
    if (setupsFolder.isEmpty() || !QFileInfo(setupsFolder).isDir()) {
        dlog(QStringLiteral("not imported: there is no Setups folder"));
        return Outcome::Failed;
    }
    const QString sep(QDir::separator());
    QString folder = setupsFolder;
    if (!folder.endsWith(sep) && !folder.endsWith(QLatin1Char('/')))
        folder += sep;
    folder += setup.car + sep + track;
    const QString path = folder + sep + setup.fileName;
    // Set before the disk is touched, so the caller can name the path also when the outcome is
    // NameTaken or a later Failed.
    if (target)
        *target = path;
    dlog(path);
    if (!QDir().mkpath(folder)) {
        dlog(QStringLiteral("not imported: could not create %1").arg(folder));
        return Outcome::Failed;
    }
    // exists() follows links and says no for a link that leads nowhere; isSymLink() catches that
    // case. This early test only spares a useless write, the move below decides.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        dlog(QStringLiteral("not imported: %1 exists already").arg(path));
        return Outcome::NameTaken;
    }
    removeStalePartials(folder);

    // Written whole and synced beside its place, under a name the scan passes over (it
    // starts with "."); then given the file's name only if that is still free. A crash
    // leaves nothing at the name, or the whole file.
    const QString partial = folder + sep + QLatin1Char('.') + setup.fileName.left(100) +
                            kPartialMark + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // A failed write can leave a part of the file behind, hence the removal. The random digits in
    // the partial name keep two imports of the same file name from writing to one partial file.
    if (const QString error = writeWholeFile(partial, setup.bytes); !error.isEmpty()) {
        QFile::remove(partial);
        dlog(QStringLiteral("not imported: %1 could not be written: %2").arg(path, error));
        return Outcome::Failed;
    }
    QString error;
    // The name can have been taken since the test above, so NameTaken is a regular outcome here
    // too.
    switch (FileMove::toFreeName(partial, path, &error)) {
    case FileMove::Outcome::Moved:
        return Outcome::Copied;
    case FileMove::Outcome::NameTaken:
        QFile::remove(partial);
        dlog(QStringLiteral("not imported: %1 exists already").arg(path));
        return Outcome::NameTaken;
    case FileMove::Outcome::Failed:
        break;
    }
    QFile::remove(partial);
    dlog(QStringLiteral("not imported: %1 could not be created: %2").arg(path, error));
    return Outcome::Failed;
}
