#include "app/my_app.h"
#include "general/debug_log.h"
#include "logic/app_state.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tuneshelf"));
    QApplication::setApplicationName(QStringLiteral("Tuneshelf"));
    DebugLog::setFile(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                      QStringLiteral("/tuneshelf.log"));

    // The theme before the first widget, so that every widget starts in it.
    Theme::apply(app);
    AppState state(AppState::defaultConfig());
    MyApp window;
    window.show();
    return app.exec();
}
