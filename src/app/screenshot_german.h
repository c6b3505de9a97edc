// The key pages in German (file names beginning with "de-"), at 1024 by 700, the smallest
// window the layouts are made for.
#pragma once

#include <QString>

namespace Shots {

// A start of its own with German chosen in fresh settings: the login form, then, logged in
// as `user`, My Setups, the Marketplace, the MoTeC warning, the settings, the account menu
// and the friends window. The language is English again afterwards.
void shootGerman(const QString &user, const QString &password);

} // namespace Shots
