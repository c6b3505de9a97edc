// The pictures of each page and dialog beyond the first steps: one function per feature,
// each leaving the window as it found it.
#pragma once

#include <QString>
#include <functional>

class FriendsWindow;
class MyApp;
class Navigator;
class QWidget;

namespace Shots {

void shootShareWindow(MyApp &window, const QString &user, const QString &password);
void shootVersionNotices(MyApp &window);
// Gives `user` a relation of every state, with helper accounts on the other sides.
void seedFriendLooks(const QString &user, const QString &password);
// Waits until the friends window has drawn the service's answer to what `act` started.
void waitForAnswer(FriendsWindow *window, const std::function<void()> &act);
void shootMotec(MyApp &window);
void shootExamineAndCompare(MyApp &window, Navigator *nav);
// My Setups filtered, sorted, with the drop hint and the import dialog; My Setups on top.
void mySetups(QWidget &window, Navigator *nav);
void shootTrashSnackBars(QWidget &window, Navigator *nav);
void shootMarketplace(QWidget &window, Navigator *nav);

} // namespace Shots
