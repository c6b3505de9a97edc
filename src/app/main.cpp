#include "general/debug_log.h"
#include "logic/app_state.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QMainWindow>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tuneshelf"));
    QApplication::setApplicationName(QStringLiteral("Tuneshelf"));
    DebugLog::setFile(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                      QStringLiteral("/tuneshelf.log"));
    Theme::apply(app);

    AppState state(AppState::defaultConfig());
    SettingsHandler::instance(); // starts loading the settings

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tuneshelf"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
