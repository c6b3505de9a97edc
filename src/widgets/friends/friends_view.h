// The "/friends" page: the navigation bar with no tab marked, an icon of its own at the
// leading end of the top bar, and an empty body.
#pragma once

#include <QWidget>

class UiState;

class FriendsView : public QWidget {
    Q_OBJECT
public:
    explicit FriendsView(UiState &ui, QWidget *parent = nullptr);
};
