// The friends window against the reference service with real accounts: the looks of the
// list, sending requests, answering them from the other side, removing a friend (and the
// marketplace that follows), and the lines for changes that do not go through.
#include "app/my_app.h"
#include "gui_helpers.h"
#include "logic/data_handler.h"
#include "logic/friends_handler.h"
#include "service_fixture.h"
#include "service_process.h"
#include "setup_helpers.h"
#include "temp_home.h"
#include "test_http_server.h"
#include "widgets/account/account_menu.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/title_general.h"
#include "widgets/frame/ui_state.h"
#include "widgets/friends/friends_view.h"
#include "widgets/friends/friends_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Used for both pending directions: a request that was sent and one that waits for an answer.
// Accepted relations are checked against Theme::kGreen and declined ones against Theme::kPrimary.
const QColor kBlue{0x21, 0x96, 0xF3};

// What a person reads on an entry, top to bottom, left to right: the name, then the
// texts and buttons of the second line.
QStringList textsOf(QWidget *entry)
{
    // findChildren walks the object tree depth first, so the order is that of the children in the
    // tree, not of their positions on the screen. The expected lists in the tests depend on it.
    QStringList out;
    for (QWidget *w : entry->findChildren<QWidget *>()) {
        // Asks for visibility relative to the entry, not isVisible(), because some tests read
        // entries of a window that is never shown.
        if (!w->isVisibleTo(entry))
            continue;
        // A label without text, such as one that only holds a pixmap, matches neither branch and
        // is left out. That keeps the name at index 0, where entryNamed and names look for it.
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty())
            out << label->text();
        else if (auto *button = qobject_cast<QPushButton *>(w))
            out << button->text();
    }
    return out;
}

// Gives nullptr when no entry's first text equals the name, and textsOf does not accept that. The
// tests look an entry up again after each answer instead of keeping the pointer, since a redraw
// may replace the widgets.
QWidget *entryNamed(FriendsWindow *window, const QString &name)
{
    for (QWidget *entry : window->entries())
        if (textsOf(entry).value(0) == name)
            return entry;
    return nullptr;
}

// Matches the whole caption and, unlike textsOf, does not look at visibility. The callers click
// the result directly, so a missing caption ends in a null pointer, not in a failed check.
QPushButton *buttonOf(QWidget *entry, const QString &text)
{
    for (auto *button : entry->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The colour the entry's icon is drawn in.
QColor iconColour(QWidget *entry)
{
    // Takes the first fully opaque pixel, row by row. Pixels at the smoothed edges have an alpha
    // below 255 and are passed over, so the result is the plain drawing colour.
    const QImage image = entry->findChild<QLabel *>(QStringLiteral("icon"))->pixmap().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() == 255)
                return image.pixelColor(x, y);
    // With no opaque pixel the colour is invalid, which equals none of the expected colours.
    return {};
}

// One name per entry in the window's order, so comparing the list also checks the order and that
// there are no extra entries.
QStringList names(FriendsWindow *window)
{
    QStringList out;
    for (QWidget *entry : window->entries())
        out << textsOf(entry).value(0);
    return out;
}

// Clicks and waits until the window has drawn the service's answer.
bool clickAndWait(FriendsWindow *window, QAbstractButton *button)
{
    // The spy has to exist before the click: an answer emitted during click() would otherwise be
    // missed.
    QSignalSpy answered(window, &FriendsWindow::answered);
    button->click();
    // wait() only counts signals that arrive after it is called, hence the look at count() first.
    // False means no answer within 15 seconds, which is also the result for a disabled button, as
    // click() does nothing on it.
    return answered.count() > 0 || answered.wait(15000);
}

bool typeAndEnter(FriendsWindow *window, const QString &name)
{
    // Same order as in clickAndWait: spy first, then the action. The request is sent with the
    // Return key here, so this covers the keyboard path while clickAndWait covers the send entry.
    QSignalSpy answered(window, &FriendsWindow::answered);
    window->nameField()->setText(name);
    QTest::keyClick(window->nameField(), Qt::Key_Return);
    return answered.count() > 0 || answered.wait(15000);
}

// The friends window opened from the account menu of a My Setups page.
FriendsWindow *openFromMenu(MyApp &app)
{
    // Expects a top page with a TitleGeneral bar, which is used unchecked. Only the last step may
    // give nullptr, when the click opened no dialog or one without a FriendsWindow.
    Navigator *nav = app.navigator();
    auto *bar = nav->topPage()->findChild<TitleGeneral *>();
    bar->accountButton()->click();
    bar->accountMenu()->friendsEntry()->click();
    return nav->top() ? nav->top()->findChild<FriendsWindow *>() : nullptr;
}

// Searches the lists already loaded, so init() has to run after a login and before this. The
// comparison is case-sensitive and the service gives names in capitals: "myself" is found as
// "MYSELF". Throws when nothing matches, so that no empty Friend reaches changeStatus.
Friend relationWith(TempHome &home, const QString &name)
{
    for (const Friend &f : home.friends().friends())
        if (f.username == name)
            return f;
    throw std::runtime_error("no relation with " + name.toStdString());
}

} // namespace

// Qt Test runs each private slot as a test of its own. Each one builds its own TempHome, and a
// service where it needs one, so no accounts or relations carry over between tests.
class TestFriendsWindow : public QObject {
    Q_OBJECT
private slots:
    // Builds one relation of each kind from the sides of five accounts, then compares name, texts
    // and icon colour as "myself" sees them.
    void eachLookOfTheList()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        for (const QString &name : {QStringLiteral("asked"), QStringLiteral("pal"),
                                    QStringLiteral("nope"), QStringLiteral("asker")})
            signUp(home, name);
        // Signed up last, so the three requests that follow go out from this account.
        signUp(home, QStringLiteral("myself"));
        for (const QString &name :
             {QStringLiteral("asked"), QStringLiteral("pal"), QStringLiteral("nope")})
            QCOMPARE(await(home.friends().addFriend(name)), QString());
        // Each receiver answers from its own login: the list has to be loaded for that account
        // before the relation with MYSELF can be found in it. "asked" is left out, so its request
        // stays open.
        for (const QString &name : {QStringLiteral("pal"), QStringLiteral("nope")}) {
            logIn(home, name);
            await(home.friends().init());
            await(home.friends().changeStatus(relationWith(home, QStringLiteral("MYSELF")),
                                              name == QStringLiteral("pal") ? Status::accepted
                                                                            : Status::declined));
        }
        // The opposite direction: this request comes in to "myself", which is why its entry offers
        // Accept and Decline.
        logIn(home, QStringLiteral("asker"));
        await(home.friends().init());
        QCOMPARE(await(home.friends().addFriend(QStringLiteral("myself"))), QString());
        // Back to the account under test, with its lists loaded before the window opens and draws
        // them.
        logIn(home, QStringLiteral("myself"));
        await(home.friends().init());

        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        FriendsWindow *window = openFromMenu(app);
        QVERIFY(window);
        // The friends window is a dialog on top of the page, so the page's route stays below it.
        QCOMPARE(app.navigator()->routeNames(),
                 QStringList({QStringLiteral("/mysetups"), QStringLiteral("friends")}));
        QCOMPARE(app.navigator()->top()->findChild<QLabel *>(QStringLiteral("title"))->text(),
                 QStringLiteral("FRIENDS"));

        const struct {
            QString name;
            QStringList texts;
            QColor colour;
        } looks[] = {
            {QStringLiteral("ASKED"),
             {QStringLiteral("ASKED"), QStringLiteral("friend request sent")},
             kBlue},
            {QStringLiteral("PAL"),
             {QStringLiteral("PAL"), QStringLiteral("0 borrowed setups"), QStringLiteral("Remove")},
             Theme::kGreen},
            {QStringLiteral("NOPE"),
             {QStringLiteral("NOPE"), QStringLiteral("friend request declined")},
             Theme::kPrimary},
            {QStringLiteral("ASKER"),
             {QStringLiteral("ASKER"), QStringLiteral("Accept"), QStringLiteral("Decline")},
             kBlue},
        };
        // Entries stand in the order in which the relations were made: the three sent requests,
        // then the one received.
        QCOMPARE(names(window), QStringList({QStringLiteral("ASKED"), QStringLiteral("PAL"),
                                             QStringLiteral("NOPE"), QStringLiteral("ASKER")}));
        for (const auto &look : looks) {
            QWidget *entry = entryNamed(window, look.name);
            QCOMPARE(textsOf(entry), look.texts);
            QCOMPARE(iconColour(entry), look.colour);
        }
        // Relative visibility again: the label must not be meant to show while there are entries.
        QVERIFY(!window->findChild<QLabel *>(QStringLiteral("empty"))->isVisibleTo(window));
        QVERIFY(window->notice().isEmpty());

        // "0 borrowed setups" does nothing; the close button closes the dialog.
        QSignalSpy answered(window, &FriendsWindow::answered);
        buttonOf(entryNamed(window, QStringLiteral("PAL")), QStringLiteral("0 borrowed setups"))
            ->click();
        // looks[1] is the PAL row, so the entry has to read exactly as before the click.
        QCOMPARE(textsOf(entryNamed(window, QStringLiteral("PAL"))), looks[1].texts);
        QVERIFY(buttonOf(entryNamed(window, QStringLiteral("PAL")), QStringLiteral("Remove"))
                    ->isEnabled()); // no change under way
        // The spy was set up before the click, so a count of 0 shows that the click produced no
        // answer up to here.
        QCOMPARE(answered.count(), 0);
        gui::click(app.navigator()->top()->findChild<QWidget *>(QStringLiteral("close")));
        QCOMPARE(app.navigator()->routeNames(), QStringList({QStringLiteral("/mysetups")}));
    }

    // Two rows that differ in one point. With user_id "42" and username "42" the name equals the
    // id and is shown as "unknown user (42)". With user_id "8" and username "7" the name is a
    // number too, but not the id, so it stays "7".
    void aUserNameThatIsTheUsersIdIsAnUnknownUser()
    {
        // Every request gets this same reply, whatever its path, so init() reads these two
        // relations.
        TestHttpServer server([](const auto &) {
            return TestHttpServer::Reply::json(R"([
                {"user_id": "42", "id": "1", "status": "1", "username": "42", "last_change": 1},
                {"user_id": "8", "id": "2", "status": "0", "username": "7", "last_change": 1}])");
        });
        TempHome home;
        useService(home, server.url());
        // Sets a session directly, because this server has no accounts to sign up or log in with.
        home.access().setSession(QStringLiteral("me"), QStringLiteral("me~1~x"));
        await(home.friends().init());
        UiState ui(home.state());
        FriendsWindow window(ui);
        QCOMPARE(names(&window),
                 QStringList({QStringLiteral("unknown user (42)"), QStringLiteral("7")}));
        // Status "1" is an accepted relation, so the placeholder name still comes with the texts
        // of a friend, Remove included.
        QCOMPARE(textsOf(entryNamed(&window, QStringLiteral("unknown user (42)"))),
                 QStringList({QStringLiteral("unknown user (42)"),
                              QStringLiteral("0 borrowed setups"), QStringLiteral("Remove")}));
    }

    void sendingRequests()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        signUp(home, QStringLiteral("other"));
        signUp(home, QStringLiteral("myself"));
        await(home.friends().init());
        UiState ui(home.state());
        FriendsWindow window(ui);
        window.resize(780, 800);
        // Shown for real, because the checks below use isVisible(), which is false for the
        // children of a window that is not on screen.
        window.show();
        QVERIFY(window.entries().isEmpty());
        QVERIFY(window.findChild<QLabel *>(QStringLiteral("empty"))->isVisible());
        QVERIFY(!window.addView() && !window.nameField()->isVisible());
        // With an empty list and the form closed, the refresh entry carries the primary
        // background. It loses it as soon as the form opens.
        QCOMPARE(window.refreshEntry()->property("background"), Theme::kPrimary.name());

        // The form: the field and the send entry instead of the sharing entry.
        window.addEntry()->click();
        QVERIFY(window.addView() && window.nameField()->isVisible() &&
                window.sendEntry()->isVisible());
        QVERIFY(!window.sharingEntry()->isVisible() && !window.messageLabel()->isVisible());
        QCOMPARE(window.refreshEntry()->property("background"), QStringLiteral("transparent"));
        QVERIFY(window.addEntry()->property("background") != Theme::kPrimary.name());

        // Refusals keep the form open and show why.
        QVERIFY(typeAndEnter(&window, QStringLiteral("nobody-here")));
        QVERIFY(window.addView());
        QCOMPARE(window.messageLabel()->text(), QStringLiteral("There is no user with this name."));
        QVERIFY(window.messageLabel()->isVisible());
        // The account was signed up as "myself": the refusal of a request to oneself does not
        // depend on upper or lower case.
        QVERIFY(typeAndEnter(&window, QStringLiteral("MYSELF")));
        QCOMPARE(window.requestMessage(), FriendsHandler::kRequestYourself);
        QVERIFY(window.entries().isEmpty());

        // A stored request closes the form and lists the relation.
        window.nameField()->setText(QStringLiteral("Other"));
        // "Other" reaches the account "other", again whatever the case, this time through the send
        // entry instead of the Return key.
        QVERIFY(clickAndWait(&window, window.sendEntry()));
        QVERIFY(!window.addView() && !window.nameField()->isVisible());
        QCOMPARE(textsOf(entryNamed(&window, QStringLiteral("OTHER"))),
                 QStringList({QStringLiteral("OTHER"), QStringLiteral("friend request sent")}));
        QVERIFY(window.sharingEntry()->isVisible());

        // The last refusal is shown again when the form opens, until a new answer.
        window.addEntry()->click();
        // The successful request in between did not clear the text: the refusal for MYSELF is
        // still there.
        QCOMPARE(window.messageLabel()->text(), FriendsHandler::kRequestYourself);
        QVERIFY(window.messageLabel()->isVisible());
        QVERIFY(typeAndEnter(&window, QStringLiteral("other")));
        QVERIFY(window.addView());
        // The new refusal replaces the old one, and the size check after it shows that the second
        // request added no second entry.
        QCOMPARE(window.messageLabel()->text(), FriendsHandler::kAlreadyRequested);
        QCOMPARE(window.entries().size(), 1);

        // The sharing area: opened with the form closed, it stays while the form is open.
        window.addEntry()->click();
        // addEntry toggles the form, and the click before this one closed it, which brings the
        // sharing entry back so that it can be clicked.
        window.sharingEntry()->click();
        QVERIFY(window.sharingView() && window.sharingArea()->isVisible());
        window.addEntry()->click();
        QVERIFY(!window.sharingEntry()->isVisible() && window.sharingArea()->isVisible());
        window.addEntry()->click();
        // sharingEntry is a toggle as well: with the form closed again, this second click hides
        // the area.
        window.sharingEntry()->click();
        QVERIFY(!window.sharingArea()->isVisible());
    }

    // One setup shared with friends only, and two accounts that answer its owner differently. The
    // marketplace of "taker" has to follow the relation: empty before Accept, one setup after it,
    // empty again after Remove.
    void answeringFromTheOtherSideAndTheMarketplace()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        signUp(home, QStringLiteral("taker"));
        signUp(home, QStringLiteral("refuser"));
        // Signed up last, so the upload, the sharing policy and both requests below belong to this
        // account.
        signUp(home, QStringLiteral("sharer"));
        const SetupPtr shared = makeSetup(QStringLiteral("for friends.json"),
                                          QStringLiteral(R"({"carName": "ferrari_296_gt3"})"),
                                          QStringLiteral("monza"), QStringLiteral("f1"));
        // The upload comes first, since the policy is set on a setup the service already holds.
        QVERIFY(await(home.catalogue().uploadSetup(*shared)).ok());
        QVERIFY(await(home.catalogue().setSharingPolicy(*shared, QStringLiteral("friends"))).ok());
        for (const QString &name : {QStringLiteral("taker"), QStringLiteral("refuser")})
            QCOMPARE(await(home.friends().addFriend(name)), QString());

        // The marketplace as the catalogue holds it: the window reloads it after a change.
        const auto marketplace = [&home] { return namesOf(home.catalogue().marketSetups()); };

        logIn(home, QStringLiteral("refuser"));
        await(home.friends().init());
        {
            // The inner scope ends this window and its UiState before the account changes to
            // "taker".
            UiState ui(home.state());
            FriendsWindow window(ui);
            QVERIFY(clickAndWait(&window, buttonOf(entryNamed(&window, QStringLiteral("SHARER")),
                                                   QStringLiteral("Decline"))));
            QCOMPARE(
                textsOf(entryNamed(&window, QStringLiteral("SHARER"))),
                QStringList({QStringLiteral("SHARER"), QStringLiteral("friend request declined")}));
            QCOMPARE(iconColour(entryNamed(&window, QStringLiteral("SHARER"))), Theme::kPrimary);
            QVERIFY(window.notice().isEmpty());
        }

        logIn(home, QStringLiteral("taker"));
        await(home.friends().init());
        // Loads the list while the request is still open. The empty result is the starting point
        // that makes the later check meaningful: the setup can only come from the reload after
        // Accept.
        await(home.catalogue()._loadMarketSetups());
        QCOMPARE(marketplace(), QStringList());
        UiState ui(home.state());
        FriendsWindow window(ui);
        // Used for this one click only; the checks after the answer look the entry up again.
        QWidget *entry = entryNamed(&window, QStringLiteral("SHARER"));
        QVERIFY(clickAndWait(&window, buttonOf(entry, QStringLiteral("Accept"))));
        QCOMPARE(textsOf(entryNamed(&window, QStringLiteral("SHARER"))),
                 QStringList({QStringLiteral("SHARER"), QStringLiteral("0 borrowed setups"),
                              QStringLiteral("Remove")}));
        QCOMPARE(iconColour(entryNamed(&window, QStringLiteral("SHARER"))), Theme::kGreen);
        QVERIFY(window.notice().isEmpty());
        QCOMPARE(marketplace(), QStringList({QStringLiteral("for friends.json")}));

        QVERIFY(clickAndWait(&window, buttonOf(entryNamed(&window, QStringLiteral("SHARER")),
                                               QStringLiteral("Remove"))));
        // Removing a friend does not delete the relation: the entry stays and reads as declined.
        QCOMPARE(
            textsOf(entryNamed(&window, QStringLiteral("SHARER"))),
            QStringList({QStringLiteral("SHARER"), QStringLiteral("friend request declined")}));
        QVERIFY(window.notice().isEmpty());
        QCOMPARE(marketplace(), QStringList());

        // The sharer sees both answers after a refresh.
        logIn(home, QStringLiteral("sharer"));
        // The account changes under an open window. No init() is called here, so the new lists
        // have to come from the window's own refresh.
        QVERIFY(clickAndWait(&window, window.refreshEntry()));
        QCOMPARE(names(&window), QStringList({QStringLiteral("TAKER"), QStringLiteral("REFUSER")}));
        // Index 0 is TAKER, who accepted and then removed: the sharer sees the later of the two
        // changes.
        QCOMPARE(textsOf(window.entries()[0]),
                 QStringList({QStringLiteral("TAKER"), QStringLiteral("friend request declined")}));
    }

    void changesThatDoNotGoThrough()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        signUp(home, QStringLiteral("myself"));
        signUp(home, QStringLiteral("withdrawer"));
        QCOMPARE(await(home.friends().addFriend(QStringLiteral("myself"))), QString());
        signUp(home, QStringLiteral("asker"));
        // Without this reload the lists would still be those of the previous account, whose
        // request to "myself" would stand in the way of the asker's own.
        await(home.friends().init()); // the lists still hold the withdrawer's relations
        QCOMPARE(await(home.friends().addFriend(QStringLiteral("myself"))), QString());
        logIn(home, QStringLiteral("myself"));
        // From here on the window works with these lists, which do not learn of the withdrawal
        // made below.
        await(home.friends().init());
        UiState ui(home.state());
        FriendsWindow window(ui);
        QCOMPARE(names(&window),
                 QStringList({QStringLiteral("WITHDRAWER"), QStringLiteral("ASKER")}));

        // The request is taken back, at another computer, while the window shows it: the
        // service refuses the answer and the entry shows what happened.
        {
            // A second home has its own session and lists, so the change reaches the service
            // without touching those of the first home.
            TempHome other;
            useService(other, service.url());
            logIn(other, QStringLiteral("withdrawer"));
            await(other.friends().init());
            // The sender of a request withdraws it by setting its own relation to declined.
            await(other.friends().changeStatus(relationWith(other, QStringLiteral("MYSELF")),
                                               Status::declined));
        }
        QVERIFY(clickAndWait(&window, buttonOf(entryNamed(&window, QStringLiteral("WITHDRAWER")),
                                               QStringLiteral("Accept"))));
        QCOMPARE(window.notice(), QStringLiteral("The service did not take this change."));
        QVERIFY(window.noticeLabel()->isVisibleTo(&window));
        // The entry no longer offers Accept: after the refusal the window shows the state the
        // service holds, not the one it had before the click.
        QCOMPARE(
            textsOf(entryNamed(&window, QStringLiteral("WITHDRAWER"))),
            QStringList({QStringLiteral("WITHDRAWER"), QStringLiteral("friend request declined")}));

        // The service cannot be reached: a line, and the list is empty.
        useService(home, deadServiceUrl());
        // answered comes for a failed change too, so the wait ends here even though nothing
        // replies.
        QVERIFY(clickAndWait(&window, buttonOf(entryNamed(&window, QStringLiteral("ASKER")),
                                               QStringLiteral("Accept"))));
        QCOMPARE(window.notice(),
                 QStringLiteral("The service could not be reached. Please try again later."));
        QVERIFY(window.entries().isEmpty());
        // An empty list after a failure is not the same as having no friends, so the "empty" label
        // stays hidden and only the notice speaks.
        QVERIFY(!window.findChild<QLabel *>(QStringLiteral("empty"))->isVisibleTo(&window));
        // A refresh that loads nothing keeps saying so.
        QVERIFY(clickAndWait(&window, window.refreshEntry()));
        QVERIFY(!window.notice().isEmpty());

        // Back again: a refresh lists the relations and the line goes.
        useService(home, service.url());
        QVERIFY(clickAndWait(&window, window.refreshEntry()));
        QVERIFY(window.notice().isEmpty());
        // Both buttons are back: the Accept sent to the dead address never changed the relation.
        QCOMPARE(textsOf(entryNamed(&window, QStringLiteral("ASKER"))),
                 QStringList({QStringLiteral("ASKER"), QStringLiteral("Accept"),
                              QStringLiteral("Decline")}));
        // A refresh that empties a list that had relations says that it did not load.
        useService(home, deadServiceUrl());
        QVERIFY(clickAndWait(&window, window.refreshEntry()));
        // A different line from the one after the failed Accept: here no change was tried, only
        // the loading failed.
        QCOMPARE(window.notice(), QStringLiteral("The friends list could not be loaded."));
    }

    // Deletes the window while its work is under way, twice. The handler belongs to the home and
    // has to finish its reload without the window, and nothing may touch the deleted window
    // afterwards.
    void closedWhileTheServiceAnswers()
    {
        ServiceProcess service;
        TempHome home;
        useService(home, service.url());
        signUp(home, QStringLiteral("first"));
        signUp(home, QStringLiteral("second"));
        signUp(home, QStringLiteral("myself"));
        QCOMPARE(await(home.friends().addFriend(QStringLiteral("first"))), QString());

        // The window goes while its request is on the way; the reload after the request
        // brings the new relation, and the window's next step runs right after it.
        UiState ui(home.state());
        // Created without a parent, so the test owns it and chooses the moment of deletion. The
        // UiState is declared before it and outlives both windows.
        auto *window = new FriendsWindow(ui);
        window->addEntry()->click();
        window->nameField()->setText(QStringLiteral("second"));
        window->sendEntry()->click();
        // No event loop runs between the click and this line, so a reply can only be handled once
        // the window is gone.
        delete window;
        // QTRY_COMPARE keeps the event loop running while it waits. The size goes from 1, the
        // request to "first", to 2 with the one to "second".
        QTRY_COMPARE(home.friends().friends().size(), 2);

        // The same for a reload, which empties the lists at once and fills them at its end.
        window = new FriendsWindow(ui);
        window->refreshEntry()->click();
        // Checked before any event is handled: the click itself empties the lists, so the 2 below
        // can only come from a completed reload.
        QVERIFY(home.friends().friends().isEmpty());
        delete window;
        QTRY_COMPARE(home.friends().friends().size(), 2);
    }

    // The /friends route is a page of its own, not the dialog that the account menu opens. It
    // needs neither a service nor a login here.
    void theFriendsPage()
    {
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/friends"));
        app.show();
        auto *page = qobject_cast<FriendsView *>(app.navigator()->topPage());
        QVERIFY(page);
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("leadingIcon"))->pixmap().isNull());
        auto *bar = page->findChild<TitleGeneral *>();
        QCOMPARE(bar->currentPage(), VP::Create);
        // The bar reports VP::Create as its page, yet none of the three tabs is marked.
        QVERIFY(!bar->isTabMarked(0) && !bar->isTabMarked(1) && !bar->isTabMarked(2));
        // The page does not embed the window, so a search for FriendsWindow below it finds
        // nothing.
        QVERIFY(page->findChildren<FriendsWindow *>().isEmpty());
    }
};

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestFriendsWindow)
#include "test_friends_window.moc"
