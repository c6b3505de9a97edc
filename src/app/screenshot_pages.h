// The pictures of each page and dialog beyond the first steps: one function per feature,
// each leaving the window as it found it.
#pragma once

#include <QString>
#include <functional>

class FriendsWindow;
class MyApp;
class Navigator;
class QWidget;
class UiState;

namespace Shots {

void shootShareWindow(MyApp &window, const QString &user, const QString &password);
void shootVersionNotices(MyApp &window);
// Gives `user` a relation of every state, with helper accounts on the other sides.
void seedFriendLooks(UiState &ui, const QString &user, const QString &password);
// Waits until the friends window has drawn the service's answer to what `act` started.
void waitForAnswer(FriendsWindow *window, const std::function<void()> &act);
void shootMotec(MyApp &window);
void shootExamineAndCompare(MyApp &window, Navigator *nav);
// My Setups filtered, sorted, with the drop hint and the import dialog; My Setups on top.
void mySetups(MyApp &window, Navigator *nav);
void shootTrashSnackBars(MyApp &window, Navigator *nav);
void shootMarketplace(MyApp &window, Navigator *nav);

} // namespace Shots
