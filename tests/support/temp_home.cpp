/*
 * Points the environment of the whole test process at a temporary folder and then builds an
 * AppState whose settings, token and cache paths lie in it. The variables are set before the state
 * is built, so it never starts on the real home. Because the environment is shared, only one such
 * object should be alive at a time.
 */
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <stdexcept>

TempHome::TempHome(bool waitForSettings, QString keychainService)
    : oldHome_(qgetenv("HOME")), oldDataHome_(qgetenv("XDG_DATA_HOME")),
      keychainService_(std::move(keychainService))
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    qputenv("HOME", QFile::encodeName(dir_.path()));
    // The Documents folder must follow HOME alone.
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
    // The program's data folder and the system's trash ($XDG_DATA_HOME/Trash) live here too.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    start(waitForSettings);
}

TempHome::~TempHome()
{
    // The state ends first, while HOME still names the temporary folder.
    state_.reset();
    qputenv("HOME", oldHome_);
    // A null value means the variable was not set before, so it is removed rather than left set
    // but empty.
    if (oldDataHome_.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldDataHome_);
}

void TempHome::start(bool waitForSettings)
{
    state_ = std::make_unique<AppState>(AppConfig{.settings = {.settingsFile = settingsFile(),
                                                               .keychainService = keychainService_,
                                                               .tokenFile = tokenFile()},
                                                  .cacheFolder = cacheFolder()});
    if (waitForSettings) {
        auto &s = state_->settings();
        // qWaitFor() keeps the event loop running, so loading can go on meanwhile; it gives up
        // after 10 seconds.
        if (!QTest::qWaitFor([&] { return s.loaded; }, 10000))
            throw std::runtime_error("settings did not load");
    }
}

void TempHome::restart(bool waitForSettings)
{
    // Without this reset the new state would be built while the old one still worked on the same
    // files.
    state_.reset();
    start(waitForSettings);
}

gendata::Summary TempHome::generate(gendata::Options options)
{
    // Replaces whatever home the caller put into the options.
    options.home = QFile::encodeName(path()).toStdString();
    return gendata::generate(options);
}

void TempHome::writeFile(const QString &relativePath, const QByteArray &bytes)
{
    const QString full = path() + QStringLiteral("/") + relativePath;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + full.toStdString());
}
