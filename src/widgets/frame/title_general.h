// The navigation bar at the top of every main page: the three tabs, the offline mark, the
// refresh button (which also retries the service) and the account button with its menu.
#pragma once

#include "vp.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class AccountMenu;
class QLabel;
class Navigator;
class QPushButton;
class QToolButton;
class UiState;

class TitleGeneral : public QWidget {
    Q_OBJECT
public:
    TitleGeneral(UiState &ui, VP currentPage, std::function<void()> onSettingsClosed = {},
                 QWidget *parent = nullptr);
    ~TitleGeneral() override;

    VP currentPage() const { return currentPage_; }

    // For a page opened over a main page (examine, compare): the bar marks the tab of the
    // nearest main page below its page, whenever it is shown, and that tab goes back to
    // that page, closing what stands above it. Until it knows, it marks `currentPage`.
    void followPageBelow();
    bool followsPageBelow() const { return follow_; }

    QPushButton *mySetupsTab() const { return tabs_[0]; }
    QPushButton *marketplaceTab() const { return tabs_[1]; }
    QPushButton *motecTab() const { return tabs_[2]; }
    QToolButton *refreshButton() const { return refresh_; }
    // Shown while the service cannot be reached (until an exchange succeeds again), and
    // while the lists shown are from a load that could not reach it.
    QWidget *offlineMark() const { return offline_; }
    QPushButton *accountButton() const { return account_; }
    // The widest a user name shows on the account button before it is elided.
    static constexpr int kAccountNameWidth = 180;
    // The account menu while it is shown, else null.
    AccountMenu *accountMenu() const;
    // Whether a tab is drawn as the current page's: plain, red, without fill.
    bool isTabMarked(int index) const;

    // Shows the account menu when it is hidden and hides it when it is shown.
    void toggleAccountMenu();
    // Reads the user name again.
    void redraw();

    // Before the MoTeC page is used, its warning must have been accepted once: shows the
    // warning over the top-most page unless the settings have not loaded or it was
    // accepted before.
    static void motecWarningGate(UiState &ui, Navigator *navigator);

signals:
    // A reload started by the refresh button has finished.
    void refreshed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openTab(int index);
    void markPageBelow();
    QCoro::Task<void> refresh();
    void styleTab(QPushButton *tab, bool marked);
    void showOffline();

    UiState &ui_;
    VP currentPage_;
    std::function<void()> onSettingsClosed_;
    QPushButton *tabs_[3];
    QWidget *offline_;
    QToolButton *refresh_;
    QPushButton *account_;
    QPointer<AccountMenu> menu_;
    bool follow_ = false;
};
