#include "my_app.h"

#include "widgets/navigator.h"
#include "widgets/routes/compare_setups.h"
#include "widgets/routes/create_account.h"
#include "widgets/routes/examine_setup.h"
#include "widgets/routes/friends_view.h"
#include "widgets/routes/login.h"
#include "widgets/routes/marketplace.h"
#include "widgets/routes/motec.h"
#include "widgets/routes/my_setups.h"
#include "widgets/routes/settings.h"
#include "widgets/routes/settings_dialog.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QLocale>

MyApp::MyApp(const QString &initialRoute, QWidget *parent) : QMainWindow(parent)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // For programs that have not applied the theme before building the window (tests). The
    // window itself exists already here, so the first frame of a page may still show the
    // default palette; programs apply the theme once more before the window is built.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        Theme::apply(*app);
    setWindowTitle(QStringLiteral("Tuneshelf"));
    resize(1280, 800);
    setMinimumSize(900, 600);

    navigator_ = new Navigator;
    Theme::fillBackground(navigator_, Theme::kPage);
    setCentralWidget(navigator_);
    addRoutes(*navigator_);
    ui_.showSettings = &SettingsDialog::show;
    navigator_->open(initialRoute);
}

MyApp::~MyApp()
{
    // The pages go before the state they draw from.
    delete navigator_;
}

void MyApp::addRoutes(Navigator &nav)
{
    nav.addRoute(QStringLiteral("/login"), [] { return new LoginView; });
    nav.addRoute(QStringLiteral("/createAccount"), [] { return new CreateAccountView; });
    nav.addRoute(QStringLiteral("/settings"), [] { return new SettingsView(true, false); });
    nav.addRoute(QStringLiteral("/friends"), [] { return new FriendsView; });
    nav.addRoute(QStringLiteral("/mysetups"), [] { return new MySetupView; });
    nav.addRoute(QStringLiteral("/onlinesetups"), [] { return new MarketPlaceView; });
    nav.addRoute(QStringLiteral("/motec"), [] { return new MoTec; });
    nav.addRoute(QStringLiteral("/examineSetup"), [] { return new ExamineSetupView; });
    nav.addRoute(QStringLiteral("/compareSetups"), [] { return new CompareSetupsView; });
}
