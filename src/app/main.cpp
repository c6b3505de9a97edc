#include "app/my_app.h"
#include "general/debug_log.h"
#include "logic/app_state.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tuneshelf"));
    QApplication::setApplicationName(QStringLiteral("Tuneshelf"));
    DebugLog::setFile(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                      QStringLiteral("/tuneshelf.log"));

    AppState state(AppState::defaultConfig());
    MyApp window;
    window.show();
    return app.exec();
}
