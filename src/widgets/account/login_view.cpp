#include "widgets/account/login_view.h"

#include "general/network_gateway.h"
#include "general/start_chain.h"
#include "logic/access_handler.h"
#include "logic/settings_handler.h"
#include "logic/startup.h"
#include "widgets/account/login_card.h"
#include "widgets/controls/form_message.h"
#include "widgets/controls/text_field.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/page_frame.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"
#include "widgets/settings/game_missing_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

LoginView::LoginView(UiState &ui, QWidget *parent) : QWidget(parent), ui_(ui)
{
    setObjectName(QStringLiteral("/login"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame;
    frame_->setTopBar(PageFrame::titleBar(tr("Login")));
    layout->addWidget(frame_);

    SettingsHandler &settings = ui_.settings();
    const QPointer<LoginView> self(this);
    settings.onLoaded = [self] {
        if (self)
            startChain(self->restore(), "LoginView::restore");
    };
    // Opened again later (after a logout) the store has long loaded: no restore, the form.
    if (settings.loaded)
        restoring_ = false;
    redraw();
}

void LoginView::redraw()
{
    const bool showForm = ui_.settings().loaded && !restoring_;
    if (showForm == isFormShown() && frame_->body())
        return;
    if (!showForm) {
        setFocusProxy(nullptr);
        form_ = nullptr;
        user_ = password_ = nullptr;
        submit_ = createAccount_ = nullptr;
        message_ = nullptr;
        frame_->showProgress();
        // A way out when the service keeps the start waiting.
        QTimer::singleShot(kWorkOfflineAfter, this, &LoginView::offerWorkOffline);
        return;
    }
    auto *card = new LoginCard(tr("Login"));
    user_ = card->addField(tr("Username"));
    password_ = card->addField(tr("Password"), true);
    submit_ = card->addButton(tr("Submit"), true);
    createAccount_ = card->addButton(tr("Create Account"), false);
    // Enter in either field logs in, as "Submit" does.
    LoginCard::submitWith(submit_, {user_, password_}, this,
                          [this] { startChain(submit(), "LoginView::submit"); });
    connect(createAccount_, &QPushButton::clicked, this, [this] {
        if (auto *nav = Navigator::of(this))
            nav->replace(QStringLiteral("/createAccount"));
    });
    message_ = new FormMessage(LoginCard::kSize);
    form_ = card;
    frame_->setBody(card->centredWith(message_));
    if (!createdAccount_.isEmpty()) {
        showCreatedAccount(createdAccount_);
        return;
    }
    // The keyboard starts in the user name, also when the navigator hands it to the page.
    setFocusProxy(user_->edit());
    user_->edit()->setFocus();
}

void LoginView::showCreatedAccount(const QString &userName)
{
    createdAccount_ = userName;
    if (!isFormShown())
        return;
    user_->edit()->setText(userName);
    message_->showInfo(
        tr("The account \u201C%1\u201D is ready. Log in with its password.").arg(userName));
    setFocusProxy(password_->edit());
    password_->edit()->setFocus();
}

void LoginView::setBusy(bool busy)
{
    busy_ = busy;
    LoginCard::setBusy(submit_, busy, busyText());
}

QCoro::Task<void> LoginView::restore()
{
    const QPointer<LoginView> self(this);
    const bool restored = co_await Startup::restoreSession(ui_.app());
    if (!self)
        co_return;
    if (restored) {
        co_await load();
        co_return;
    }
    restoring_ = false;
    redraw();
}

QCoro::Task<void> LoginView::submit()
{
    // One login at a time: Enter and the button do nothing while one is out.
    if (busy_ || !isFormShown())
        co_return;
    const QPointer<LoginView> self(this);
    // The texts exactly as typed: nothing is trimmed or checked.
    const QString user = user_->text();
    const QString password = password_->text();
    setBusy(true);
    message_->clear();
    const AccountAnswer answer = co_await ui_.access().loginAnswer(user, password);
    if (!self)
        co_return;
    emit loginAnswered(answer.accepted);
    if (answer.accepted) {
        // The button stays busy while everything loads; My Setups then takes this place.
        co_await load();
        if (self && isFormShown())
            setBusy(false);
        co_return;
    }
    setBusy(false);
    message_->showError(answer.message);
    redraw();
}

QCoro::Task<void> LoginView::load()
{
    const QPointer<LoginView> self(this);
    // Built as a named value: g++ 12 destroys a braced temporary argument of a coroutine
    // twice.
    StartupHooks hooks{.gameMissing =
                           [self] {
                               if (self)
                                   self->assettoCorsaMissing();
                           },
                       .openMySetups =
                           [self] {
                               if (self)
                                   self->openMySetups();
                           },
                       .failed =
                           [self](const QString &) {
                               // The chain stopped: the form lets the user try again.
                               if (!self)
                                   return;
                               self->restoring_ = false;
                               self->redraw();
                           }};
    co_await Startup::load(ui_.app(), std::move(hooks));
}

void LoginView::offerWorkOffline()
{
    if (isFormShown() || workOffline_ || !frame_->body() || !frame_->body()->layout())
        return;
    auto *button = new QPushButton(tr("Work offline"));
    button->setObjectName(QStringLiteral("workOffline"));
    button->setToolTip(tr("Stop waiting for the service and open the program "
                          "without it. Refresh tries the service again."));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(34);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; "
                                         "border: 1px solid %1; border-radius: 17px; "
                                         "padding: 0 18px; }"
                                         "QPushButton:hover { background: rgba(244,67,54,30); }")
                              .arg(Theme::kPrimary.name()));
    connect(button, &QPushButton::clicked, this, [this, button] {
        button->setEnabled(false);
        ui_.gateway().workOffline();
    });
    auto *layout = static_cast<QVBoxLayout *>(frame_->body()->layout());
    // The ring and the button together in the middle.
    layout->insertStretch(0, 1);
    layout->addSpacing(24);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    workOffline_ = button;
}

void LoginView::assettoCorsaMissing()
{
    Navigator *nav = Navigator::of(this);
    if (!nav || missing_)
        return;
    auto *dialog = new GameMissingDialog;
    missing_ = dialog;
    choseSettings_ = false;
    connect(dialog, &GameMissingDialog::leaveApp, this, [this] {
        if (ui_.exit)
            ui_.exit(1);
    });
    connect(dialog, &GameMissingDialog::goToSettings, this, [this, dialog] {
        Navigator *n = Navigator::of(this);
        if (!n)
            return;
        choseSettings_ = true;
        n->closeEntryOf(dialog);
        if (n->top() == this)
            n->replace(QStringLiteral("/settings"));
    });
    const QPointer<LoginView> self(this);
    nav->showDialog(
        dialog, {.name = QStringLiteral("game-missing"), .dismissible = true, .onClosed = [self] {
                     if (!self)
                         return;
                     self->missing_ = nullptr;
                     self->gameMissingClosed();
                 }});
}

void LoginView::gameMissingClosed()
{
    // Closed by a tap beside it after the loading had ended: My Setups comes now.
    if (mySetupsWaiting_ && !choseSettings_) {
        mySetupsWaiting_ = false;
        openMySetups();
    }
}

void LoginView::openMySetups()
{
    Navigator *nav = Navigator::of(this);
    if (!nav || !nav->entryOf(this))
        return; // this screen has already made way ("Go to settings")
    if (missing_) {
        // The user has not answered the game-not-found dialog yet: the answer decides.
        mySetupsWaiting_ = true;
        return;
    }
    if (nav->top() == this)
        nav->replace(QStringLiteral("/mysetups"));
}
