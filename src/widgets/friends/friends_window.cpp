/*
 * Shows the user's relations in a list on the left and the actions on them at the right. redraw()
 * rebuilds the entries from the friends handler and sets the other controls from the window's
 * members; the handler's and the gateway's signals lead to it, and so do the clicks. The
 * coroutines refresh(), sendRequest() and change() wait for the handler, check that the window
 * still exists, store the outcome as a notice or request message, redraw and then emit answered().
 * While they wait, sending_ and changing_ hold back repeated requests.
 */
#include "friends_window.h"

#include "general/network_gateway.h"
#include "general/start_chain.h"
#include "logic/data_handler.h"
#include "logic/friends_handler.h"
#include "widgets/controls/icons.h"
#include "widgets/controls/text_field.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QColor kBlue{0x21, 0x96, 0xF3};

QString changeRefused()
{
    return QCoreApplication::translate("FriendsWindow", "The service did not take this change.");
}
QString unreachable()
{
    return QCoreApplication::translate("FriendsWindow",
                                       "The service could not be reached. Please try again later.");
}
QString notLoaded()
{
    return QCoreApplication::translate("FriendsWindow", "The friends list could not be loaded.");
}
QString offlineTip()
{
    return QCoreApplication::translate(
        "FriendsWindow",
        "Needs the online service, which cannot be reached now. Refresh tries again.");
}

// How an entry shows its status. The icon is a bare pointer, so it has to come from a string
// literal or something else that outlives the Look.
struct Look {
    const char *icon;
    QColor colour;
};

// Both kinds of open request share one look. Declined leaves the switch for the final return, and
// the switch has no default label, so a compiler that warns about unhandled enum values can point
// here when a status is added.
Look lookOf(Status status)
{
    switch (status) {
    case Status::accepted:
        return {"person", Theme::kGreen};
    case Status::requested:
    case Status::requestNow:
        return {"person_search", kBlue};
    case Status::declined:
        break;
    }
    return {"person_off", Theme::kPrimary};
}

// The name a relation is listed under: a user name that is only the user's id says that
// the service did not know the name.
QString shownName(const Friend &relation)
{
    // With userId 42, the name "42" is shown as "unknown user (42)"; a name that differs from the
    // id is shown unchanged.
    if (relation.username == QString::number(relation.userId))
        return QCoreApplication::translate("FriendsWindow", "unknown user (%1)")
            .arg(relation.userId);
    return relation.username;
}

// Builds the small flat button used inside an entry. The object name is made from the text, so
// "Remove" becomes "remove"; a caller that needs a name independent of the text sets it
// afterwards, as entryFor() does for "borrowed". An empty icon name gives a button without an
// icon.
QPushButton *entryButton(const QString &text, const QString &icon, const QColor &colour)
{
    auto *button = new QPushButton(text);
    button->setObjectName(text.toLower().replace(QLatin1Char(' '), QLatin1Char('_')));
    if (!icon.isEmpty()) {
        button->setIcon(Icons::icon(icon, colour));
        button->setIconSize(QSize(20, 20));
    }
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(32);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; "
                                         "border: none; border-radius: 6px; padding: 0 8px; }"
                                         "QPushButton:hover { background: rgba(255,255,255,20); }"
                                         "QPushButton:disabled { color: %2; }")
                              .arg(colour.name(), Theme::kGrey.name()));
    return button;
}

// The text format is fixed to plain because QLabel otherwise guesses it, and a user name or an
// answer that contains markup would be rendered as rich text.
QLabel *plainLabel(const QString &text, const QColor &colour, double scale = 1.0)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(scale));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

// The dialog's content: the header with the title and the close button over the window.
QWidget *dialogContent(FriendsWindow *window)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("friendsDialog"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *group = new QLabel;
    group->setPixmap(Icons::pixmap(QStringLiteral("group"), Theme::kText, 30));
    header->addWidget(group);
    auto *title = new QLabel(QCoreApplication::translate("FriendsWindow", "FRIENDS"));
    title->setObjectName(QStringLiteral("title"));
    title->setFont(Theme::font(1.5, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::kPrimary.name()));
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("close"));
    close->setToolTip(QCoreApplication::translate("FriendsWindow", "Close"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::kText));
    close->setIconSize(QSize(24, 24));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    // The navigator is looked up at the click, not here, because the content is not yet part of
    // one while it is being built. The content is also the context object of the connection, so
    // the handler ends with it.
    QObject::connect(close, &QToolButton::clicked, content, [content] {
        if (auto *nav = Navigator::of(content))
            nav->closeEntryOf(content);
    });
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(window, 1);
    return content;
}

// Makes the inner widget as wide as the view, so that it scrolls vertically only. The scroll area
// takes ownership of it.
QScrollArea *scrolling(QWidget *inner)
{
    auto *scroll = new QScrollArea;
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which switches this on; set before, it would be lost and the
    // inner widget would paint its own background.
    inner->setAutoFillBackground(false);
    return scroll;
}

} // namespace

// Creates each lasting control once; later calls of redraw() only show, hide, enable or restyle
// these and replace the entries. The redraw() at the end shows what the handler already holds, as
// init() is not called here.
FriendsWindow::FriendsWindow(UiState &ui, QWidget *parent) : QWidget(parent), ui_(ui)
{
    setObjectName(QStringLiteral("friendsWindow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The relations.
    auto *listInner = new QWidget;
    list_ = new QVBoxLayout(listInner);
    list_->setContentsMargins(4, 4, 12, 4);
    list_->setSpacing(8);
    notice_ = plainLabel(QString(), Theme::kPrimary);
    notice_->setObjectName(QStringLiteral("notice"));
    notice_->setWordWrap(true);
    notice_->hide();
    list_->addWidget(notice_);
    empty_ = plainLabel(tr("No friends yet. Send a friend request with \"Add a friend\"."),
                        Theme::kSecondaryText);
    empty_->setObjectName(QStringLiteral("empty"));
    empty_->setWordWrap(true);
    list_->addWidget(empty_);
    // Takes the spare height, so that a few entries stay together at the top.
    list_->addStretch();
    auto *listScroll = scrolling(listInner);
    listScroll->setFixedWidth(kListWidth);
    row->addWidget(listScroll);

    auto *line = new QWidget;
    line->setFixedWidth(2);
    Theme::fillBackground(line, Theme::kPrimary);
    row->addWidget(line);

    // The actions.
    auto *actionsInner = new QWidget;
    auto *actions = new QVBoxLayout(actionsInner);
    actions->setContentsMargins(12, 4, 4, 4);
    actions->setSpacing(8);
    refresh_ = actionEntry(tr("Refresh"), QStringLiteral("refresh"));
    connect(refresh_, &QPushButton::clicked, this,
            [this] { startChain(refresh(), "FriendsWindow::refresh"); });
    actions->addWidget(refresh_);
    add_ = actionEntry(tr("Add a friend"), QStringLiteral("person_add"));
    // The same button opens and closes the form. redraw() runs first so that the field is already
    // visible when it gets the focus.
    connect(add_, &QPushButton::clicked, this, [this] {
        addView_ = !addView_;
        redraw();
        if (addView_)
            name_->setFocus(Qt::OtherFocusReason);
    });
    actions->addWidget(add_);
    auto *field = new TextField(tr("Username"));
    field->setObjectName(QStringLiteral("nameField"));
    name_ = field->edit();
    // Enter reaches sendRequest() even while the send button is disabled, so that method checks
    // the button's state itself.
    connect(name_, &QLineEdit::returnPressed, this,
            [this] { startChain(sendRequest(name_->text()), "FriendsWindow::sendRequest"); });
    actions->addWidget(field);
    send_ = actionEntry(tr("Send friend request"), QStringLiteral("check"));
    connect(send_, &QPushButton::clicked, this,
            [this] { startChain(sendRequest(name_->text()), "FriendsWindow::sendRequest"); });
    actions->addWidget(send_);
    message_ = plainLabel(QString(), Theme::kText);
    message_->setObjectName(QStringLiteral("requestMessage"));
    message_->setWordWrap(true);
    actions->addWidget(message_);
    sharing_ = actionEntry(tr("Change sharing options"), QStringLiteral("gear"));
    connect(sharing_, &QPushButton::clicked, this, [this] {
        sharingView_ = !sharingView_;
        redraw();
    });
    actions->addWidget(sharing_);
    sharingArea_ = new QWidget;
    sharingArea_->setObjectName(QStringLiteral("sharingArea"));
    // Without this attribute a plain QWidget does not paint the background and border of its style
    // sheet. The selector by object name keeps both away from child widgets.
    sharingArea_->setAttribute(Qt::WA_StyledBackground);
    sharingArea_->setMinimumHeight(220);
    sharingArea_->setStyleSheet(
        QStringLiteral("QWidget#sharingArea { background: %1; border: 1px solid %2; "
                       "border-radius: 10px; }")
            .arg(Theme::kCard.name(), Theme::kGrey800.name()));
    actions->addWidget(sharingArea_);
    actions->addStretch();
    row->addWidget(scrolling(actionsInner), 1);

    // The list follows every load, whoever started it; the changes wait while the service
    // cannot be reached.
    connect(&ui_.friends(), &FriendsHandler::changed, this, &FriendsWindow::redraw);
    connect(&ui_.gateway(), &NetworkGateway::offlineChanged, this, &FriendsWindow::redraw);
    redraw();
}

// Returns null, and creates nothing, when `where` has no navigator. Otherwise the dialog's content
// becomes the parent of the window, so the caller does not own the returned pointer and can use it
// only as long as the dialog exists.
FriendsWindow *FriendsWindow::openDialog(UiState &ui, QWidget *where)
{
    Navigator *nav = Navigator::of(where);
    if (!nav)
        return nullptr;
    auto *window = new FriendsWindow(ui);
    nav->showDialog(dialogContent(window),
                    {.name = QStringLiteral("friends"), .size = QSize(800, 900)});
    return window;
}

// Creates a large action button without colours. styleActions() adds them, since they depend on
// whether the add form is open.
QPushButton *FriendsWindow::actionEntry(const QString &text, const QString &icon)
{
    auto *button = new QPushButton(text);
    button->setObjectName(text.toLower().replace(QLatin1Char(' '), QLatin1Char('_')));
    button->setIcon(Icons::icon(icon, Theme::kText));
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(48);
    return button;
}

void FriendsWindow::styleActions()
{
    // The fill is also kept as a property, where it can be read without parsing the style sheet.
    const auto style = [](QPushButton *button, const QString &background) {
        button->setProperty("background", background);
        // Each arg() call fills the lowest numbers still open: the first takes %1 and %2, the next
        // %3, the last %4 and %5, so the calls must keep this order. Transparent needs its own
        // hover colour, because name() drops the alpha and a lighter transparent would come out as
        // solid black.
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                           "border-radius: 10px; text-align: left; padding: 0 14px; "
                           "font-size: %3px; }"
                           "QPushButton:hover { background: %4; }"
                           "QPushButton:disabled { color: %5; }")
                .arg(background, Theme::kText.name())
                .arg(int(Theme::kTextSize * 1.15))
                .arg(background == QStringLiteral("transparent")
                         ? QStringLiteral("rgba(255,255,255,20)")
                         : QColor(background).lighter(115).name(),
                     Theme::kGrey.name()));
    };
    const QString red = Theme::kPrimary.name();
    // While the add form is open it stands out: "Refresh" loses its fill and "Add a friend"
    // is dimmed.
    style(refresh_, addView_ ? QStringLiteral("transparent") : red);
    // darker(170) divides the brightness by 1.7, so a value of 170 would become 100.
    style(add_, addView_ ? Theme::kPrimary.darker(170).name() : red);
    style(send_, red);
    style(sharing_, red);
}

// Builds a fresh widget for one relation, which redraw() puts into the list. Status, offline state
// and a running change are read once, here, so a later change of these shows only after another
// redraw().
QWidget *FriendsWindow::entryFor(const Friend &relation)
{
    const Look look = lookOf(relation.status);
    auto *entry = new QWidget;
    entry->setObjectName(QStringLiteral("friend"));
    entry->setProperty("status", Friend::code(relation.status));
    entry->setAttribute(Qt::WA_StyledBackground);
    entry->setStyleSheet(QStringLiteral("QWidget#friend { background: %1; border-radius: 10px; }")
                             .arg(Theme::kCard.name()));
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(12);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(
        Icons::pixmap(QString::fromLatin1(look.icon), look.colour, kIconSize, devicePixelRatioF()));
    icon->setFixedSize(kIconSize, kIconSize);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *name = plainLabel(shownName(relation), Theme::kText, 1.15);
    name->setObjectName(QStringLiteral("name"));
    column->addWidget(name);
    auto *second = new QHBoxLayout;
    second->setSpacing(4);
    // True while change() waits for this relation; its buttons stay disabled even if another load
    // redraws the list meanwhile.
    const bool waiting = changing_.contains(relation.id);
    const bool offline = ui_.gateway().offline();
    const auto changeButton = [&](const QString &text, const QString &iconName,
                                  const QColor &colour, Status status) {
        auto *button = entryButton(text, iconName, colour);
        button->setEnabled(!waiting && !offline);
        if (offline)
            button->setToolTip(offlineTip());
        // Relation and status are captured by value, because the click comes after this function
        // has returned and the list behind the reference is gone.
        connect(button, &QPushButton::clicked, this, [this, relation, status] {
            startChain(change(relation, status), "FriendsWindow::change");
        });
        second->addWidget(button);
    };
    switch (relation.status) {
    case Status::accepted: {
        auto *borrowed = entryButton(tr("0 borrowed setups"), QString(), Theme::kSecondaryText);
        borrowed->setObjectName(QStringLiteral("borrowed"));
        second->addWidget(borrowed);
        // Removing a friend is a change of status to declined, the same one that declines a
        // request.
        changeButton(tr("Remove"), QStringLiteral("person_off"), Theme::kText, Status::declined);
        break;
    }
    case Status::requested:
        second->addWidget(plainLabel(tr("friend request sent"), look.colour));
        break;
    case Status::requestNow:
        changeButton(tr("Accept"), QStringLiteral("person_add"), Theme::kGreen, Status::accepted);
        changeButton(tr("Decline"), QStringLiteral("person_off"), Theme::kPrimary,
                     Status::declined);
        break;
    case Status::declined:
        second->addWidget(plainLabel(tr("friend request declined"), look.colour));
        break;
    }
    second->addStretch();
    column->addLayout(second);
    row->addLayout(column, 1);
    return entry;
}

// Discards all entries and builds new ones, so nothing stored in an entry survives. What has to
// outlast a redraw, such as a running change or an open form, is kept in the window's members.
void FriendsWindow::redraw()
{
    // deleteLater() leaves the old entry alive until control is back in the event loop. Taking it
    // out of the layout and hiding it keeps it from showing beside its replacement until then.
    for (QWidget *entry : std::as_const(entries_)) {
        list_->removeWidget(entry);
        entry->hide();
        // A button of the entry may be the one whose click led here.
        entry->deleteLater();
    }
    entries_.clear();
    const QList<Friend> relations = ui_.friends().friends();
    // The entries go after the notice and the empty line, before the stretch.
    int at = list_->indexOf(empty_) + 1;
    // The notice has index 0 and the empty line index 1, so `at` starts at 2. Two relations go in
    // at 2 and 3, in the handler's order, and the stretch moves from 2 to 4.
    for (const Friend &relation : relations) {
        QWidget *entry = entryFor(relation);
        list_->insertWidget(at++, entry);
        entries_.append(entry);
    }
    // An empty list that did not load is not "no friends yet": the notice says what happened.
    empty_->setVisible(relations.isEmpty() && notice_->text().isEmpty());

    // The form and the sharing button replace each other through addView_. The sharing area
    // depends on sharingView_ alone, so opening the form does not close it.
    name_->parentWidget()->setVisible(addView_);
    send_->setVisible(addView_);
    message_->setText(requestMessage_);
    message_->setVisible(addView_ && !requestMessage_.isEmpty());
    sharing_->setVisible(!addView_);
    sharingArea_->setVisible(sharingView_);
    // A friend request needs the service.
    const bool offline = ui_.gateway().offline();
    add_->setEnabled(!offline);
    add_->setToolTip(offline ? offlineTip() : QString());
    send_->setToolTip(offline ? offlineTip() : QString());
    // Being offline disables the button in any case. Online it is enabled only if no request is
    // running; otherwise a redraw caused by a list load during sendRequest() would enable it too
    // early.
    if (offline)
        send_->setEnabled(false);
    else if (!sending_)
        send_->setEnabled(true);
    styleActions();
}

QString FriendsWindow::notice() const
{
    return notice_->text();
}

// Sets text and visibility together, so that an empty notice takes no room. The empty line depends
// on this text but is updated only in redraw(), which therefore has to follow.
void FriendsWindow::setNotice(const QString &text)
{
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
}

QList<QWidget *> FriendsWindow::entries() const
{
    return entries_;
}

// Loads the relations again and judges the result by comparing before and after. Going from three
// relations to none sets the notice, none to none leaves it as it was, and a list with entries
// clears it.
QCoro::Task<void> FriendsWindow::refresh()
{
    // The window may be destroyed while the coroutine waits. The pointer is then null, and no
    // member may be touched after the wait.
    QPointer<FriendsWindow> self(this);
    const bool hadRelations = !ui_.friends().friends().isEmpty();
    // Keeps a second click from starting another load. redraw() does not change this state, so the
    // button stays off until the wait is over.
    refresh_->setEnabled(false);
    co_await ui_.friends().init();
    if (!self)
        co_return;
    refresh_->setEnabled(true);
    // Relations are never deleted on the service: a list that went empty did not load. An
    // empty list that was empty before tells nothing, so a line shown before stays.
    if (!ui_.friends().friends().isEmpty())
        setNotice(QString());
    else if (hadRelations)
        setNotice(notLoaded());
    // Needed even if the handler's signal has already caused a redraw, because the notice set
    // since then decides whether the empty line shows.
    redraw();
    emit answered();
}

// Sends a request for the given name, passed on as typed. The name is taken by value, so editing
// the field during the wait does not affect it.
QCoro::Task<void> FriendsWindow::sendRequest(QString name)
{
    // The flag stops a second Enter during a request; the button check also covers being offline,
    // when redraw() has disabled it. This return emits no answered().
    if (sending_ || !send_->isEnabled())
        co_return; // one request at a time
    QPointer<FriendsWindow> self(this);
    sending_ = true;
    send_->setEnabled(false);
    const QString answer = co_await ui_.friends().addFriend(name);
    if (!self)
        co_return;
    sending_ = false;
    // The gateway is asked again because the connection may have changed during the wait.
    send_->setEnabled(!ui_.gateway().offline());
    // An empty answer means success and closes the form. Any other text keeps the form open and
    // appears below the button; translate() returns its input when it has no translation, so a
    // text from the service appears as sent.
    if (answer.isEmpty()) {
        addView_ = false;
        setNotice(QString()); // the service took it: a line about an earlier failure is old
    } else {
        // The handler answers with its own English texts, or with one the service sent.
        requestMessage_ =
            QCoreApplication::translate("FriendsHandler", answer.toUtf8().constData());
    }
    redraw();
    emit answered();
}

// Asks the service for a new status and reads the outcome from the list afterwards. The parameters
// are copies because the first redraw() already schedules the deletion of the clicked button,
// along with the values its handler captured.
QCoro::Task<void> FriendsWindow::change(Friend relation, Status status)
{
    // One change at a time for each relation. Different relations can be changed side by side,
    // which is why ids are kept rather than a single flag.
    if (changing_.contains(relation.id))
        co_return;
    QPointer<FriendsWindow> self(this);
    changing_.append(relation.id);
    // Rebuilds the entry with its buttons disabled before the wait begins.
    redraw();
    co_await ui_.friends().changeStatus(relation, status);
    if (!self)
        co_return;
    // Has to come before the last redraw(), which otherwise would build the entry with disabled
    // buttons again.
    changing_.removeAll(relation.id);
    // The reloaded list tells whether the service took the change: relations are never
    // deleted there, so a relation that is gone means that the list did not load.
    const QList<Friend> now = ui_.friends().friends();
    const auto after = std::find_if(now.cbegin(), now.cend(),
                                    [&](const Friend &f) { return f.id == relation.id; });
    // Accepting relation 7 counts as done if the list now holds 7 as accepted. If 7 has another
    // status, or is missing from a list with other entries, the change counts as refused; if the
    // list is empty, the service counts as unreachable. The end check comes first, so the iterator
    // is not read when nothing was found.
    const bool changed = after != now.cend() && after->status == status;
    if (changed)
        setNotice(QString());
    else if (after == now.cend() && now.isEmpty())
        setNotice(unreachable());
    else
        setNotice(changeRefused());
    redraw();
    // A new or a removed friend changes which friends-only setups the marketplace holds:
    // its list is loaded again, so that the next look at it shows the change.
    if (changed && (status == Status::accepted || relation.status == Status::accepted)) {
        // Accepting a request and removing a friend lead here, since the new or the old status is
        // accepted; declining a request does not. `relation` is the copy made before the change,
        // so it supplies the old status.
        co_await ui_.catalogue()._loadMarketSetups();
        // The window can also be closed during this second wait, so it is checked again.
        if (!self)
            co_return;
    }
    // Comes after the marketplace load where there is one, so a listener hears of the change only
    // when both lists have been dealt with.
    emit answered();
}
