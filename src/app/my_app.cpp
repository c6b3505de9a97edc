#include "my_app.h"

#include "widgets/account/create_account_view.h"
#include "widgets/account/login_view.h"
#include "widgets/examine/compare_setups_view.h"
#include "widgets/examine/examine_setup_view.h"
#include "widgets/frame/keyboard_habits.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"
#include "widgets/friends/friends_view.h"
#include "widgets/motec/motec.h"
#include "widgets/settings/settings_dialog.h"
#include "widgets/settings/settings_view.h"
#include "widgets/setups/market_place_view.h"
#include "widgets/setups/my_setup_view.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>

MyApp::MyApp(AppState &state, const QString &initialRoute, QWidget *parent)
    : QMainWindow(parent), ui_(state)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // For programs that have not applied the theme before building the window (tests). The
    // window itself exists already here, so the first frame of a page may still show the
    // default palette; programs apply the theme once more before the window is built.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        Theme::apply(*app);
        // Enter presses the focused button, and keyboard focus wears a ring.
        KeyboardHabits::install(*app);
    }
    setWindowTitle(QStringLiteral("Tuneshelf"));
    setMinimumSize(kMinimumSize);
    const QScreen *screen = QGuiApplication::primaryScreen();
    resize(screen ? openingSize(screen->availableSize()) : kPreferredSize);

    navigator_ = new Navigator;
    Theme::fillBackground(navigator_, Theme::kPage);
    setCentralWidget(navigator_);
    addRoutes(*navigator_, ui_);
    // One snack-bar host for the window: a message reaches the page on screen.
    ui_.actions().setHost(navigator_);
    ui_.showSettings = [this](QWidget *context, std::function<void()> onDispose) {
        SettingsDialog::show(ui_, context, std::move(onDispose));
    };
    navigator_->open(initialRoute);
}

QSize MyApp::openingSize(const QSize &available)
{
    return kPreferredSize.boundedTo(available - kFrameAllowance).expandedTo(kMinimumSize);
}

MyApp::~MyApp()
{
    // The pages go before the state they draw from.
    delete navigator_;
}

void MyApp::addRoutes(Navigator &nav, UiState &ui)
{
    UiState *u = &ui;
    nav.addRoute(QStringLiteral("/login"), [u] { return new LoginView(*u); });
    nav.addRoute(QStringLiteral("/createAccount"), [u] { return new CreateAccountView(*u); });
    nav.addRoute(QStringLiteral("/settings"), [u] { return new SettingsView(*u, true, false); });
    nav.addRoute(QStringLiteral("/friends"), [u] { return new FriendsView(*u); });
    nav.addRoute(QStringLiteral("/mysetups"), [u] { return new MySetupView(*u); });
    nav.addRoute(QStringLiteral("/onlinesetups"), [u] { return new MarketPlaceView(*u); });
    nav.addRoute(QStringLiteral("/motec"), [u] { return new MoTec(*u); });
    // The pages of a setup are opened with it (SetupCard::examineSetup); by name alone they
    // show that there is nothing to show.
    nav.addRoute(QStringLiteral("/examineSetup"), [u] { return new ExamineSetupView(*u, {}); });
    nav.addRoute(QStringLiteral("/compareSetups"),
                 [u] { return new CompareSetupsView(*u, {}, {}); });
}
