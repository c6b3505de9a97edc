// The pictures of the window at 1024 by 700, the smallest screen the layouts are made for,
// and of a refused login.
#pragma once

#include <QString>

class LoginView;
class MyApp;

namespace Shots {

// The main pages and dialogs at 1024 by 700 (file names beginning with "1024"), ending
// logged out on the login form with a refused login; the window gets its size back.
void shootSmallWindow(MyApp &window, const QString &user);
// Submits a wrong password for `user` on `login` and takes the picture `name` once the
// service has answered.
void shootRefusedLogin(MyApp &window, LoginView *login, const QString &user, const QString &name);

} // namespace Shots
