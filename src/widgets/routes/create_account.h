// The create-account screen: a user name and the password twice. A created account sends
// the user back to the login screen; so does the back button of its title bar.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class PageFrame;
class QPushButton;
class QToolButton;
class TextField;
class UiState;

class CreateAccountView : public QWidget {
    Q_OBJECT
public:
    explicit CreateAccountView(UiState &ui, QWidget *parent = nullptr);

    bool isFormShown() const { return form_ != nullptr; }
    TextField *userField() const { return user_; }
    TextField *passwordField() const { return password_; }
    TextField *repeatField() const { return repeat_; }
    QPushButton *submitButton() const { return submit_; }
    QToolButton *backButton() const { return back_; }

signals:
    // The service has answered an account request (tests wait on it).
    void answered(bool created);

private:
    QCoro::Task<void> submit();
    void redraw();

    UiState &ui_;
    PageFrame *frame_;
    QWidget *form_ = nullptr;
    TextField *user_ = nullptr;
    TextField *password_ = nullptr;
    TextField *repeat_ = nullptr;
    QPushButton *submit_ = nullptr;
    QToolButton *back_ = nullptr;
};
