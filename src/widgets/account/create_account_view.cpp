#include "widgets/account/create_account_view.h"

#include "general/start_chain.h"
#include "logic/access_handler.h"
#include "logic/settings_handler.h"
#include "widgets/account/login_card.h"
#include "widgets/account/login_view.h"
#include "widgets/controls/form_message.h"
#include "widgets/controls/icons.h"
#include "widgets/controls/text_field.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/page_frame.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

CreateAccountView::CreateAccountView(UiState &ui, QWidget *parent) : QWidget(parent), ui_(ui)
{
    setObjectName(QStringLiteral("/createAccount"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame;
    // The title, with a way back to the login form for someone who has an account after all.
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(0);
    back_ = new QToolButton;
    back_->setObjectName(QStringLiteral("back"));
    back_->setText(tr("Login"));
    back_->setToolTip(tr("Back to the login form"));
    back_->setIcon(QIcon(Icons::pixmap(QStringLiteral("chevron_right"), Theme::kText, 24)
                             .transformed(QTransform().scale(-1, 1))));
    back_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back_->setAutoRaise(true);
    back_->setCursor(Qt::PointingHandCursor);
    connect(back_, &QToolButton::clicked, this, [this] {
        if (auto *nav = Navigator::of(this); nav && nav->top() == this)
            nav->replace(QStringLiteral("/login"));
    });
    row->addWidget(back_);
    row->addWidget(PageFrame::titleBar(tr("Create Account")));
    row->addStretch();
    frame_->setTopBar(bar);
    layout->addWidget(frame_);
    // Drawn again once the settings have loaded (the notification comes just before).
    connect(&ui_.settings(), &SettingsHandler::changed, this,
            [this] { QTimer::singleShot(0, this, &CreateAccountView::redraw); });
    redraw();
}

void CreateAccountView::redraw()
{
    const bool showForm = ui_.settings().loaded;
    if (showForm == isFormShown() && frame_->body())
        return;
    if (!showForm) {
        setFocusProxy(nullptr);
        frame_->showProgress();
        return;
    }
    auto *card = new LoginCard(tr("Create Account"));
    user_ = card->addField(tr("username"));
    password_ = card->addField(tr("password"), true);
    repeat_ = card->addField(tr("repeat password"), true);
    submit_ = card->addButton(tr("Submit"), true);
    // Enter in any field submits, as on the login form.
    LoginCard::submitWith(submit_, {user_, password_, repeat_}, this,
                          [this] { startChain(submit(), "CreateAccountView::submit"); });
    message_ = new FormMessage(LoginCard::kSize);
    form_ = card;
    frame_->setBody(card->centredWith(message_));
    // The keyboard starts in the first field, not on the way back.
    setFocusProxy(user_->edit());
    user_->edit()->setFocus();
}

QCoro::Task<void> CreateAccountView::submit()
{
    if (busy_ || !isFormShown())
        co_return;
    // Two different passwords: nothing is sent.
    if (password_->text() != repeat_->text()) {
        message_->showError(passwordsDifferText());
        repeat_->edit()->setFocus();
        repeat_->edit()->selectAll();
        co_return;
    }
    const QPointer<CreateAccountView> self(this);
    const QString userName = user_->text();
    busy_ = true;
    LoginCard::setBusy(submit_, true, busyText());
    message_->clear();
    const AccountAnswer answer =
        co_await ui_.access().createAccountAnswer(userName, password_->text());
    if (!self)
        co_return;
    busy_ = false;
    LoginCard::setBusy(submit_, false);
    // No reply from the service is no account: the form stays, and says so.
    const bool created = answer.accepted && answer.failure == Failure::None;
    emit answered(created);
    if (!created) {
        message_->showError(answer.message.isEmpty() ? unreachableText() : answer.message);
        co_return;
    }
    Navigator *nav = Navigator::of(this);
    if (!nav || nav->top() != this)
        co_return;
    // The name as the service keeps it, which is how it logs in.
    auto *login = new LoginView(ui_);
    nav->replace(QStringLiteral("/login"), login);
    login->showCreatedAccount(userName.toLower());
}
