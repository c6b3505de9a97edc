// The route stack: pages opened, replaced and closed by name, modal dialogs that close or
// not on a tap outside, snack bars taking turns, the keyboard kept inside a dialog.
#include "gui_helpers.h"
#include "log_capture.h"
#include "widgets/controls/snack_bar.h"
#include "widgets/frame/modal_layer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// A window with a navigator that knows the routes /a, /b and /c.
struct Window {
    QWidget window;
    // Members are initialised in the order of declaration, so the window must stay above this
    // line. As its parent, the window also deletes the navigator.
    Navigator *nav = new Navigator(&window);
    // There is no layout, so the navigator is sized by hand to match the window. The geometry
    // checks in the tests count on 800 by 600.
    Window()
    {
        window.resize(800, 600);
        nav->resize(800, 600);
        for (const char *name : {"/a", "/b", "/c"}) {
            const QString route = QString::fromLatin1(name);
            // The route is captured by value, because the function is called long after this turn
            // of the loop has ended. Each call makes a new page.
            nav->addRoute(route, [route] {
                auto *page = new QWidget;
                page->setObjectName(route);
                // Gives the page something that can take the focus; keyboardStaysInDialog finds it
                // by its object name.
                auto *field = new QLineEdit(page);
                field->setObjectName(QStringLiteral("field"));
                return page;
            });
        }
        // Visibility and focus checks need a window that is shown and active: a child of a hidden
        // window is never visible, and a widget gets the keyboard focus only in the active window.
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

} // namespace

// Each test builds its own Window, so the route stack starts empty and no dialog or snack bar is
// left over from the test before.
class TestNavigator : public QObject {
    Q_OBJECT
private slots:
    void openReplaceClose()
    {
        Window w;
        QWidget *a = w.nav->open(QStringLiteral("/a"));
        QWidget *b = w.nav->open(QStringLiteral("/b"));
        QCOMPARE(w.nav->routeNames(), QStringList({QStringLiteral("/a"), QStringLiteral("/b")}));
        QCOMPARE(w.nav->topPage(), b);
        // Only the top-most page is shown; the one below keeps its place.
        QVERIFY(b->isVisible());
        QVERIFY(!a->isVisible());

        // Turns null by itself when the page is deleted, so the deletion can be observed without
        // touching a dead widget.
        QPointer<QWidget> replaced(b);
        // Only the top entry is swapped: /a stays below and stays hidden.
        QWidget *c = w.nav->replace(QStringLiteral("/c"));
        QCOMPARE(w.nav->routeNames(), QStringList({QStringLiteral("/a"), QStringLiteral("/c")}));
        QVERIFY(c->isVisible());
        QTRY_VERIFY(!replaced); // deleted once its events are done

        w.nav->close();
        QCOMPARE(w.nav->routeNames(), QStringList({QStringLiteral("/a")}));
        QVERIFY(a->isVisible());

        LogCapture log;
        // An unknown route gives null and a log message, and the stack is left as it was.
        QCOMPARE(w.nav->open(QStringLiteral("/nowhere")), nullptr);
        QCOMPARE(w.nav->routeNames(), QStringList({QStringLiteral("/a")}));
        QVERIFY(log.has(QStringLiteral("no page for the route /nowhere")));
    }

    void tapOutsideDialog_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("closes") << true;
        QTest::newRow("stays") << false;
    }
    void tapOutsideDialog()
    {
        QFETCH(bool, dismissible);
        Window w;
        QWidget *page = w.nav->open(QStringLiteral("/a"));
        int closed = 0;
        auto *content = new QLabel(QStringLiteral("dialog"));
        // Fields that are not named keep their defaults. Those named must follow the order in
        // which the options declare them.
        ModalLayer *layer = w.nav->showDialog(content, {.name = QStringLiteral("d"),
                                                        .size = QSize(300, 200),
                                                        .dismissible = dismissible,
                                                        .onClosed = [&] { ++closed; }});
        QCOMPARE(w.nav->routeNames(), QStringList({QStringLiteral("/a"), QStringLiteral("d")}));
        // The page stays visible under the barrier; the box is centred at its size.
        QVERIFY(page->isVisible());
        // In a navigator of 800 by 600, x is (800 - 300) / 2 = 250 and y is (600 - 200) / 2 = 200.
        QCOMPARE(layer->box()->geometry(), QRect(250, 200, 300, 200));

        // A tap inside the box never closes it.
        gui::click(layer, layer->box()->geometry().center());
        QCOMPARE(w.nav->routeNames().size(), 2);

        gui::tapOutsideDialog(w.nav);
        // The page and the dialog make two entries; a dialog that closes leaves the page's one.
        QCOMPARE(w.nav->routeNames().size(), dismissible ? 1 : 2);
        QCOMPARE(closed, dismissible ? 1 : 0);
    }

    // Esc closes a dialog that a tap outside closes, unless it is told not to; the page
    // below never gets the key.
    void escapeClosesWhatATapOutsideCloses_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("escapeCloses");
        QTest::addColumn<bool>("closes");
        QTest::newRow("dismissible") << true << true << true;
        QTest::newRow("must stay") << false << true << false;
        // Here the two options disagree: a tap would close the dialog, but Esc must not.
        QTest::newRow("a tap only") << true << false << false;
    }
    void escapeClosesWhatATapOutsideCloses()
    {
        QFETCH(bool, dismissible);
        QFETCH(bool, escapeCloses);
        QFETCH(bool, closes);
        Window w;
        w.nav->open(QStringLiteral("/a"));
        int pageEscapes = 0;
        // Counts the Esc presses that reach the watched object. It returns false so that the
        // events go on as usual, and it checks the type before the cast, since other events are
        // not key events.
        struct Counter : QObject {
            int *count;
            explicit Counter(int *c) : count(c) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
                    ++*count;
                return false;
            }
        } counter(&pageEscapes);
        // A key that no widget accepts travels up through the parents to the window. A count of
        // zero thus shows that the dialog's side kept the key, also in the rows where the dialog
        // stays open.
        w.window.installEventFilter(&counter);
        int closed = 0;
        auto *content = new QWidget;
        auto *field = new QLineEdit(content);
        w.nav->showDialog(content, {.name = QStringLiteral("d"),
                                    .size = QSize(300, 200),
                                    .dismissible = dismissible,
                                    .escapeCloses = escapeCloses,
                                    .onClosed = [&] { ++closed; }});
        // The focus may arrive only after the dialog is shown, so the test waits for it before it
        // types.
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(closed, closes ? 1 : 0);
        QCOMPARE(w.nav->routeNames().size(), closes ? 1 : 2);
        QCOMPARE(pageEscapes, 0);
    }

    // Three ways out of a dialog, each of which must report the closing exactly once.
    void dialogClosedOnceHoweverItCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("by its own button") << "entry";
        QTest::newRow("closing the top") << "close";
        QTest::newRow("replaced by a page") << "replace";
    }
    void dialogClosedOnceHoweverItCloses()
    {
        QFETCH(QString, how);
        Window w;
        w.nav->open(QStringLiteral("/a"));
        int closed = 0;
        auto *content = new QLabel(QStringLiteral("dialog"));
        // The callback counts instead of setting a flag, so a second call would be noticed.
        w.nav->showDialog(content, {.name = QStringLiteral("d"), .onClosed = [&] { ++closed; }});
        if (how == QStringLiteral("entry"))
            QVERIFY(w.nav->closeEntryOf(content));
        else if (how == QStringLiteral("close"))
            w.nav->close();
        else
            w.nav->replace(QStringLiteral("/b"));
        QCOMPARE(closed, 1);
        // Replacing takes out only the dialog, the top entry, so /b ends up above /a and not in
        // its place.
        QCOMPARE(w.nav->routeNames(),
                 how == QStringLiteral("replace")
                     ? QStringList({QStringLiteral("/a"), QStringLiteral("/b")})
                     : QStringList({QStringLiteral("/a")}));
        QVERIFY(w.nav->dialogs().isEmpty());
    }

    void boxKeepsInsideSmallWindow()
    {
        Window w;
        // Smaller than the box asked for in width only: 700 does not fit into 500, while 300 fits
        // into 400.
        w.window.resize(500, 400);
        w.nav->resize(500, 400);
        w.nav->open(QStringLiteral("/a"));
        ModalLayer *layer =
            w.nav->showDialog(new QLabel(QStringLiteral("big")), {.size = QSize(700, 300)});
        const QRect box = layer->box()->geometry();
        QVERIFY(layer->rect().contains(box));
        // The width is cut to leave the inset on both sides; the height stays as asked. Each
        // direction is limited on its own, without keeping the proportions.
        QCOMPARE(box.width(), 500 - 2 * ModalLayer::kInset);
        QCOMPARE(box.height(), 300);
    }

    void snackBarsTakeTurns()
    {
        Window w;
        w.nav->open(QStringLiteral("/a"));
        // The time is long enough that this bar cannot run out during the test, so only the
        // returned function can close it.
        auto closeFirst =
            w.nav->showSnackBar(new QLabel(QStringLiteral("first")), Qt::black, 60000);
        auto closeSecond = w.nav->showSnackBar(new QLabel(QStringLiteral("second")), Qt::black, 60);
        SnackBar *shown = w.nav->currentSnackBar();
        QVERIFY(shown);
        QCOMPARE(qobject_cast<QLabel *>(shown->content())->text(), QStringLiteral("first"));
        // The bar on show counts as pending too, so this is one shown and one waiting.
        QCOMPARE(w.nav->pendingSnackBars(), 2);
        // At the bottom, across the window, above the page.
        QCOMPARE(shown->geometry(), QRect(0, 600 - SnackBar::kHeight, 800, SnackBar::kHeight));

        // The next bar must be current as soon as this call returns, as the check that follows
        // does not wait.
        closeFirst();
        shown = w.nav->currentSnackBar();
        QVERIFY(shown);
        QCOMPARE(qobject_cast<QLabel *>(shown->content())->text(), QStringLiteral("second"));
        // The second goes by itself when its time is up; closing it again is harmless.
        QTRY_COMPARE(w.nav->pendingSnackBars(), 0);
        QCOMPARE(w.nav->currentSnackBar(), nullptr);
        // Both functions are called after their bars are gone, so each must still be callable then
        // and do nothing.
        closeSecond();
        closeFirst();
    }

    void snackBarStandsUnderDialogs()
    {
        Window w;
        QWidget *page = w.nav->open(QStringLiteral("/a"));
        w.nav->showSnackBar(new QLabel(QStringLiteral("note")), Qt::black, 60000);
        ModalLayer *layer = w.nav->showDialog(new QLabel(QStringLiteral("dialog")));
        SnackBar *bar = w.nav->currentSnackBar();
        // Qt keeps sibling widgets in stacking order in the list of children, the last one on top,
        // so comparing indexes compares what covers what.
        const QObjectList order = w.nav->children();
        const auto indexOf = [&](QObject *o) { return order.indexOf(o); };
        // Stacking order: the page, then the snack bar, then the dialog on top.
        QVERIFY(indexOf(page) < indexOf(bar));
        QVERIFY(indexOf(bar) < indexOf(layer));
    }

    void keyboardStaysInDialog()
    {
        Window w;
        QWidget *page = w.nav->open(QStringLiteral("/a"));
        auto *pageField = page->findChild<QLineEdit *>(QStringLiteral("field"));
        // The page's field has to hold the focus before the dialog opens, otherwise there would be
        // no place to give it back to at the end.
        pageField->setFocus();
        QTRY_VERIFY(pageField->hasFocus());

        auto *content = new QWidget;
        auto *dialogField = new QLineEdit(content);
        w.nav->showDialog(content, {.size = QSize(300, 200)});
        QTRY_VERIFY(dialogField->hasFocus());
        // Focus that wanders to the page below comes back into the dialog.
        pageField->setFocus();
        // Any widget inside the dialog will do. While nothing has the focus the check is false,
        // and it is simply tried again.
        QTRY_VERIFY(content->isAncestorOf(QApplication::focusWidget()));
        // Types into whatever holds the focus now, so text in the page's field would show that the
        // keyboard had got out of the dialog.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        QCOMPARE(pageField->text(), QString());

        // Closing the dialog gives the keyboard back to where it was.
        w.nav->close();
        QTRY_VERIFY(pageField->hasFocus());
    }
};

QTEST_MAIN(TestNavigator)
#include "test_navigator.moc"
