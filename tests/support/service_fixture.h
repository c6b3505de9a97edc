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

// Logs in as an existing account (password "pw").
inline void logIn(const QString &name)
{
    if (!await(AccessHandler().tryLogin(name, QStringLiteral("pw"))) ||
        AccessHandler::username() != name.toLower())
        throw std::runtime_error("cannot log in as " + name.toStdString());
}

// Creates the account (password "pw") and logs in as it.
inline void signUp(const QString &name)
{
    if (!await(AccessHandler().createAccount(name, QStringLiteral("pw"))))
        throw std::runtime_error("the account " + name.toStdString() + " was not created");
    logIn(name);
}
