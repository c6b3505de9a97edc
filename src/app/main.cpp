#include "app/my_app.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "widgets/theme.h"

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

    // The theme before the first widget, so that every widget starts in it.
    Theme::apply(app);
    AppState state(AppState::defaultConfig());
    MyApp window(state);
    window.show();
    return app.exec();
}
