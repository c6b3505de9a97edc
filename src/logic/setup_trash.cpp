#include "setup_trash.h"

#include "general/debug_log.h"
#include "general/path_component.h"
#include "general/whole_file.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUuid>
#include <filesystem>
#include <system_error>

namespace {

const QString kPartial = QStringLiteral(".partial");
// A partial file older than this is left from a crash.
constexpr qint64 kStalePartialSecs = 600;

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString plainOr(const QString &name, const QString &otherwise)
{
    return pathComponentProblem(name).isEmpty() ? name : otherwise;
}

// The kept folder's place for the file at <Setups>/<car>/<track>/<name>: the car and track
// folders' names, and a name that no kept file holds yet ("Q (2).json").
QString keptPlaceFor(const QString &path)
{
    const QFileInfo file(path);
    const QString track = plainOr(file.dir().dirName(), QStringLiteral("unknown track"));
    const QString car =
        plainOr(QFileInfo(file.absolutePath()).dir().dirName(), QStringLiteral("unknown car"));
    const QString folder =
        SetupTrash::keptFolder() + QLatin1Char('/') + car + QLatin1Char('/') + track;
    QDir().mkpath(folder);
    QString name = file.fileName();
    const QString base = file.completeBaseName();
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    for (int n = 2; QFileInfo::exists(folder + QLatin1Char('/') + name); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    return folder + QLatin1Char('/') + name;
}

// The trash keeps a note on each file (where it came from); a file taken back out of the
// trash takes its note with it, so the trash does not list a file that is gone.
void forgetTrashNote(const QString &pathInTrash)
{
    const QFileInfo file(pathInTrash);
#if defined(Q_OS_WIN)
    // The Recycle Bin keeps "$R…" files with their notes in "$I…" beside them.
    if (file.fileName().startsWith(QLatin1String("$R")))
        QFile::remove(file.absolutePath() + QStringLiteral("/$I") + file.fileName().mid(2));
#elif defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // The freedesktop trash: <trash>/files/<name> with <trash>/info/<name>.trashinfo.
    QDir trash = file.dir();
    if (trash.dirName() == QLatin1String("files") && trash.cdUp())
        QFile::remove(trash.filePath(QStringLiteral("info/") + file.fileName() +
                                     QStringLiteral(".trashinfo")));
#else
    Q_UNUSED(file);
#endif
}

// Whether the system's trash can take files. Given no home trash ($XDG_DATA_HOME/Trash),
// some Qt versions (6.4) still "trash" a file by moving it into "files" below the current
// folder; so the home trash is made sure of first, as the freedesktop rules allow.
bool trashUsable(QString *why)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString trash = data + QStringLiteral("/Trash");
    if (!data.isEmpty() && !QFileInfo::exists(trash) && QDir().mkpath(data))
        QDir(data).mkdir(QStringLiteral("Trash"),
                         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (data.isEmpty() || !QFileInfo(trash).isDir()) {
        *why = QStringLiteral("there is no trash folder at %1").arg(trash);
        return false;
    }
#else
    Q_UNUSED(why);
#endif
    return true;
}

// Tries the system's trash for a file that is already safe elsewhere or is to move as a
// whole; on failure the file stays where it is.
std::optional<QString> toTrash(const QString &path, QString *why)
{
    if (!trashUsable(why))
        return std::nullopt;
    QFile file(path);
    if (file.moveToTrash())
        return file.fileName();
    *why = file.errorString();
    return std::nullopt;
}

// A whole copy of the file at `path` in the kept folder; its path, or empty with `error`.
std::optional<QString> copyToKeptFolder(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QString copy = keptPlaceFor(path);
    *error = writeWholeFile(copy, bytes);
    if (!error->isEmpty())
        return std::nullopt;
    return copy;
}

// Where a new file is written before it takes the target's place: the program's own folder,
// unless that lies on another volume than the Setups folder (a rename cannot cross
// volumes); then a folder beside the Setups folder. Never inside the Setups tree.
QString stagingFolder(const QString &setupsFolder)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                     QStringLiteral("/Staging");
    QDir().mkpath(folder);
    if (QStorageInfo(folder).rootPath() != QStorageInfo(setupsFolder).rootPath()) {
        QDir game(setupsFolder);
        game.cdUp();
        folder = game.filePath(QStringLiteral(".tuneshelf-staging"));
        QDir().mkpath(folder);
    }
    // Partial files that a crash left behind.
    const QDateTime stale = QDateTime::currentDateTime().addSecs(-kStalePartialSecs);
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.fileName().contains(kPartial) && entry.lastModified() < stale)
            QFile::remove(entry.filePath());
    }
    return folder;
}

} // namespace

namespace SetupTrash {

QString keptFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/Uninstalled setups");
}

std::optional<KeptSetup> putAway(const QString &path, QString *error)
{
    // A whole copy first: where a trash deletes for good instead of keeping the file (a
    // drive without a Recycle Bin), or where there is no trash, the copy stands in.
    const auto copy = copyToKeptFolder(path, error);
    if (!copy)
        return std::nullopt;
    QString why;
    if (const auto inTrash = toTrash(path, &why)) {
        if (QFileInfo::exists(*inTrash)) {
            QFile::remove(*copy);
            return KeptSetup{.original = path, .keptAt = *inTrash, .inTrash = true};
        }
        dlog(QStringLiteral("the trash did not keep %1, kept it in %2")
                 .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(*copy)));
        return KeptSetup{.original = path, .keptAt = *copy, .inTrash = false};
    }
    QFile file(path);
    if (!file.remove()) {
        *error = file.errorString();
        QFile::remove(*copy);
        return std::nullopt;
    }
    dlog(QStringLiteral("no trash for %1 (%2), kept it in %3")
             .arg(QDir::toNativeSeparators(path), why, QDir::toNativeSeparators(*copy)));
    return KeptSetup{.original = path, .keptAt = *copy, .inTrash = false};
}

std::optional<KeptSetup> keepCopy(const QString &path, QString *error)
{
    const auto copy = copyToKeptFolder(path, error);
    if (!copy)
        return std::nullopt;
    QString why;
    if (const auto inTrash = toTrash(*copy, &why); inTrash && QFileInfo::exists(*inTrash))
        return KeptSetup{.original = path, .keptAt = *inTrash, .inTrash = true};
    if (QFileInfo::exists(*copy)) {
        dlog(QStringLiteral("no trash for %1 (%2), kept it in %3")
                 .arg(QDir::toNativeSeparators(path), why, QDir::toNativeSeparators(*copy)));
        return KeptSetup{.original = path, .keptAt = *copy, .inTrash = false};
    }
    *error = QStringLiteral("the trash did not keep the copy");
    return std::nullopt;
}

void dropCopy(const KeptSetup &copy)
{
    if (QFile::remove(copy.keptAt) && copy.inTrash)
        forgetTrashNote(copy.keptAt);
}

QString putBack(const KeptSetup &kept)
{
    if (QFileInfo::exists(kept.original))
        return QStringLiteral("a file is at %1 again").arg(QDir::toNativeSeparators(kept.original));
    const QString folder = QFileInfo(kept.original).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("could not create the folder of %1")
            .arg(QDir::toNativeSeparators(kept.original));
    // Within one volume a rename; across volumes (a kept folder on another drive) a whole
    // copy, so that the setup's name never holds half a file, then the kept file goes.
    if (QStorageInfo(kept.keptAt).rootPath() == QStorageInfo(folder).rootPath()) {
        QFile file(kept.keptAt);
        if (!file.rename(kept.original))
            return file.errorString();
    } else {
        QFile file(kept.keptAt);
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString();
        QString error = writeWholeFile(kept.original, file.readAll());
        if (!error.isEmpty())
            return error;
        file.close();
        QFile::remove(kept.keptAt);
    }
    if (kept.inTrash)
        forgetTrashNote(kept.keptAt);
    return {};
}

QString replaceWhole(const QString &target, const QByteArray &bytes, const QString &setupsFolder)
{
    const QString staged = stagingFolder(setupsFolder) + QLatin1Char('/') +
                           QUuid::createUuid().toString(QUuid::WithoutBraces) + kPartial;
    QString error = writeWholeFile(staged, bytes);
    if (!error.isEmpty()) {
        QFile::remove(staged);
        return error;
    }
    // One rename puts the whole new file in the old one's place.
    std::error_code code;
    std::filesystem::rename(fsPath(staged), fsPath(target), code);
    if (!code)
        return {};
    QFile::remove(staged);
    dlog(QStringLiteral("could not move the new %1 into place (%2), writing it there")
             .arg(QDir::toNativeSeparators(target), QString::fromStdString(code.message())));
    return writeWholeFile(target, bytes);
}

} // namespace SetupTrash
