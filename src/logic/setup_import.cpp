#include "setup_import.h"

#include "general/debug_log.h"
#include "general/json_reader.h"
#include "general/json_value.h"
#include "general/path_component.h"
#include "logic/local_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    if (const QString problem = pathComponentProblem(car); !problem.isEmpty())
        return {{}, QStringLiteral("its car name is not a plain folder name, %1").arg(problem)};
    return {Dropped{path, info.fileName(), car, std::move(bytes)}, {}};
}

SetupImport::Outcome SetupImport::copyInto(const QString &setupsFolder, const Dropped &setup,
                                           const QString &track, QString *target)
{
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
    if (target)
        *target = path;
    dlog(path);
    if (!QDir().mkpath(folder)) {
        dlog(QStringLiteral("not imported: could not create %1").arg(folder));
        return Outcome::Failed;
    }
    QFile file(path);
    // NewOnly: the open fails when a file of that name exists, so nothing is replaced.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(path)) {
            dlog(QStringLiteral("not imported: %1 exists already").arg(path));
            return Outcome::NameTaken;
        }
        dlog(QStringLiteral("not imported: %1 could not be created: %2")
                 .arg(path, file.errorString()));
        return Outcome::Failed;
    }
    if (file.write(setup.bytes) != setup.bytes.size() || !file.flush()) {
        dlog(QStringLiteral("not imported: %1 could not be written: %2")
                 .arg(path, file.errorString()));
        file.close();
        file.remove();
        return Outcome::Failed;
    }
    file.close();
    return Outcome::Copied;
}
