// The login screen, the program's first page. It drives the start: it waits for the
// settings, restores the saved session and loads everything, then puts My Setups in its
// place. Without a saved session it shows the login form and loads after a login.
#pragma once

#include "widgets/settings/game_missing_dialog.h"

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <qcoro/qcorotask.h>
class PageFrame;
#include <QPushButton>
class FormMessage;
class TextField;
class UiState;

class LoginView : public QWidget {
    Q_OBJECT
public:
    explicit LoginView(UiState &ui, QWidget *parent = nullptr);

    // True while the form is shown, false while the progress indicator is.
    bool isFormShown() const { return form_ != nullptr; }
    TextField *userField() const { return user_; }
    TextField *passwordField() const { return password_; }
    QPushButton *submitButton() const { return submit_; }
    QPushButton *createAccountButton() const { return createAccount_; }
    // The line under the form: the service's refusal, or that an account was just made.
    FormMessage *message() const { return message_; }
    // True while a login is out (the "Submit" button is disabled meanwhile).
    bool isBusy() const { return busy_; }
    // The form after an account was made: its name filled in and a line that it exists.
    void showCreatedAccount(const QString &userName);
    // What "Submit" says while a login is out.
    static QString busyText() { return QStringLiteral("Logging in\u2026"); }
    // Below the progress indicator once it has spun for kWorkOfflineAfter: ends the waiting
    // for the service, and the start goes on offline. Null until then.
    QPushButton *workOfflineButton() const { return workOffline_; }
    static constexpr std::chrono::milliseconds kWorkOfflineAfter{4000};
    // The game-not-found dialog while it is open.
    GameMissingDialog *gameMissingDialog() const { return missing_; }

    // Runs the loading chain; it ends by putting My Setups in this page's place.
    QCoro::Task<void> load();
    // Opens the game-not-found dialog and returns at once.
    void assettoCorsaMissing();

signals:
    // A login on the form has been answered (tests wait on it).
    void loginAnswered(bool accepted);

private:
    QCoro::Task<void> restore();
    QCoro::Task<void> submit();
    void setBusy(bool busy);
    void redraw();
    void openMySetups();
    void gameMissingClosed();
    void offerWorkOffline();

    UiState &ui_;
    PageFrame *frame_;
    QWidget *form_ = nullptr;
    TextField *user_ = nullptr;
    TextField *password_ = nullptr;
    QPushButton *submit_ = nullptr;
    QPushButton *createAccount_ = nullptr;
    QPointer<QPushButton> workOffline_;
    FormMessage *message_ = nullptr;
    bool busy_ = false;
    QString createdAccount_; // the account just made, to show once the form is drawn
    // The form is drawn once the settings have loaded and no restored session is loading.
    bool restoring_ = true;
    QPointer<GameMissingDialog> missing_;
    bool choseSettings_ = false;
    bool mySetupsWaiting_ = false;
};
