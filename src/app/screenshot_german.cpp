/*
 * Takes screenshots of the program in German, from the login to the friends window. It stores the
 * language in a temporary settings file, installs the translation from there, then drives a real
 * window by filling fields and clicking buttons. The steps build on each other: the later pages
 * are reached only after the login succeeded. A failure up to the login ends the run, while a
 * missing Marketplace or friends window is reported and the run goes on.
 */
#include "screenshot_german.h"

#include "app/language.h"
#include "app/my_app.h"
#include "app/screenshot_support.h"
#include "logic/app_state.h"
#include "logic/settings_handler.h"
#include "widgets/account/account_menu.h"
#include "widgets/account/login_view.h"
#include "widgets/controls/text_field.h"
#include "widgets/setups/market_place_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

namespace Shots {

void shootGerman(const QString &user, const QString &password)
{
    QTemporaryDir config;
    const QString settingsFile = config.path() + QStringLiteral("/settings.ini");
    // The temporary QSettings writes its value out when it is destroyed at the end of this
    // statement, so stored() can read it from the file next.
    QSettings(settingsFile, QSettings::IniFormat)
        .setValue(QLatin1String(SettingsHandler::kLanguageKey), QStringLiteral("de"));
    // Must come before the window is built, so that its texts are translated as they are created.
    if (Language::install(*qApp, Language::stored(settingsFile)) != QLatin1String("de"))
        return fail(QStringLiteral("the German translation did not load"));

    {
        AppState state(
            AppConfig{.settings = {.settingsFile = settingsFile,
                                   .keychainService = {},
                                   .tokenFile = config.path() + QStringLiteral("/token")},
                      .logToStderr = false});
        // Declared after the state and the temporary folder, so it is destroyed before both.
        MyApp window(state);
        window.resize(1024, 700);
        window.show();
        Navigator *nav = window.navigator();

        auto *login = topAs<LoginView>(nav);
        if (!login || !waitFor([&] { return login->isFormShown(); }))
            return fail(QStringLiteral("no German login form"));
        shoot(&window, QStringLiteral("de-login"));
        login->userField()->edit()->setText(user);
        login->passwordField()->edit()->setText(password);
        login->submitButton()->click();
        // The login is finished once My Setups is the last route on the navigator's stack.
        if (!waitFor([&] { return nav->routeNames().endsWith(QStringLiteral("/mysetups")); }))
            return fail(QStringLiteral("the German login did not reach My Setups"));
        // Dialogs still open after the login would cover the page in the picture.
        while (!nav->dialogs().isEmpty())
            nav->close();
        shoot(&window, QStringLiteral("de-mysetups"));

        auto *market = qobject_cast<MarketPlaceView *>(nav->open(QStringLiteral("/onlinesetups")));
        if (market && waitFor([&] { return market->isLoaded(); }))
            shoot(&window, QStringLiteral("de-marketplace"));
        else
            fail(QStringLiteral("no German Marketplace"));

        barOf(nav)->motecTab()->click();
        shoot(&window, QStringLiteral("de-motec-warning"));
        nav->close();

        nav->open(QStringLiteral("/settings"));
        shoot(&window, QStringLiteral("de-settings"));

        // The account menu is reached through the bar of the page on top, so a page is opened
        // again first.
        nav->open(QStringLiteral("/mysetups"));
        barOf(nav)->toggleAccountMenu();
        shoot(&window, QStringLiteral("de-account-menu"));
        barOf(nav)->accountMenu()->friendsEntry()->click();
        if (waitFor([&] { return !nav->dialogs().isEmpty(); }))
            shoot(&window, QStringLiteral("de-friends"));
        else
            fail(QStringLiteral("no German friends window"));
        nav->close();
        // Ends the state's work while the window and the temporary folder still exist.
        state.close();
    }
    // The translator belongs to the application and would outlast this function; choosing English
    // removes it.
    Language::install(*qApp, QStringLiteral("en"));
}

} // namespace Shots
