#include "app/instance_guard.h"
#include "app/my_app.h"
#include "general/debug_log.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "widgets/frame/theme.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // --version and --help answer before any window or display is needed (package checks).
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", qPrintable(AccessHandler::versionLabel()));
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: tuneshelf [Qt options]\n\n"
                        "The desktop companion for Assetto Corsa Competizione's setups.\n"
                        "It finds the game's Setups folder by itself; the environment "
                        "variable\nTUNESHELF_SERVICE_URL names the online service "
                        "(default http://127.0.0.1:8787).\n\n"
                        "  --version  show the program's version\n"
                        "  --help     show this text\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tuneshelf"));
    QApplication::setApplicationName(QStringLiteral("Tuneshelf"));
    // The desktop entry of the packages, so that a Wayland desktop shows its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tuneshelf.Tuneshelf"));

    // One program per user: a second start brings the first one's window to the front and
    // ends, before it touches the log, the settings or the Setups folder.
    InstanceGuard guard;
    if (guard.anotherIsRunning()) {
        std::fprintf(stderr, "Tuneshelf is running already; its window was brought to the "
                             "front.\n");
        return 0;
    }

    // The theme before the first widget, so that every widget starts in it.
    Theme::apply(app);
    AppConfig config = AppState::defaultConfig();
    // Where the check could not be made, another program may be writing the log.
    config.rotateLog = guard.isTheOnlyOne();
    AppState state(std::move(config));
    MyApp window(state);
    QObject::connect(&guard, &InstanceGuard::raiseRequested, &window, [&window] {
        dlog(QStringLiteral("another start of Tuneshelf brought this window to the front"));
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        window.activateWindow();
    });
    window.show();
    const int status = app.exec();
    // Before the window and the state are torn down: what is under way ends, and nothing
    // (a scan, a load, a timer) starts any more.
    state.close();
    return status;
}
