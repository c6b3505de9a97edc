// Short-hands for tests that talk to a service: point the program at it, make accounts,
// switch the logged-in user.
#pragma once

#include "logic/access_handler.h"
#include "temp_home.h"

#include <QString>
#include <stdexcept>

// Every request of this home's program goes to `baseUrl`.
inline void useService(TempHome &home, const QString &baseUrl)
{
    home.state().config().serviceUrl = baseUrl;
}

// Logs this home's program in as an existing account (password "pw").
inline void logIn(TempHome &home, const QString &name)
{
    if (!await(home.access().tryLogin(name, QStringLiteral("pw"))) ||
        home.access().username() != name.toLower())
        throw std::runtime_error("cannot log in as " + name.toStdString());
}

// Creates the account (password "pw") and logs this home's program in as it.
inline void signUp(TempHome &home, const QString &name)
{
    if (!await(home.access().createAccount(name, QStringLiteral("pw"))))
        throw std::runtime_error("the account " + name.toStdString() + " was not created");
    logIn(home, name);
}
