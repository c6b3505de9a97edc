// The create-account screen: a user name and the password twice. A created account sends
// the user back to the login screen, its name filled in; so does the back button of its
// title bar, without a name. Whatever keeps an account from being made shows under the
// form.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class FormMessage;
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
    // The line under the form: why no account was made.
    FormMessage *message() const { return message_; }
    // True while the request is out (the "Submit" button is disabled meanwhile).
    bool isBusy() const { return busy_; }
    static QString busyText() { return QStringLiteral("Creating account\u2026"); }
    static QString passwordsDifferText() { return QStringLiteral("The two passwords differ."); }
    static QString unreachableText()
    {
        return QStringLiteral("No answer came from the service, so no account was made. "
                              "Try again in a moment.");
    }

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
    FormMessage *message_ = nullptr;
    bool busy_ = false;
};
