/*
 * Keeps a stack of entries, each a page or a dialog layer stretched over the whole navigator.
 * Entries are added in push() and taken out in removeAt(); both call arrange(), which works out
 * again what is visible and in which order the widgets lie. push() emits changed() itself, while
 * removeAt() leaves that to its callers. Snack bars wait in a queue of their own, and arrange()
 * puts them between the page and its dialogs. Keyboard focus is remembered in the entry that gets
 * covered and given back when it is on top again.
 */
#include "navigator.h"

#include "general/debug_log.h"
#include "modal_layer.h"
#include "theme.h"
#include "widgets/controls/icons.h"
#include "widgets/controls/snack_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <utility>

Navigator::Navigator(QWidget *parent) : QWidget(parent)
{
    // The signal reports focus moves in the whole application, other windows included, so
    // keepFocusInTop() has to sort out the ones that concern this stack.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this,
                          [this](QWidget *old, QWidget *now) { keepFocusInTop(old, now); });
}

Navigator::~Navigator()
{
    // The pages go with this widget; while they do, nothing may look at the stack.
    disconnect(focusWatch_);
    // This drops the records alone; the widgets are children and are deleted by the QWidget
    // destructor.
    entries_.clear();
}

Navigator *Navigator::of(const QWidget *widget)
{
    // The search starts at the widget itself, so a navigator finds itself, and with nested
    // navigators the innermost one wins.
    for (auto *w = const_cast<QWidget *>(widget); w; w = w->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(w))
            return nav;
    return nullptr;
}

void Navigator::addRoute(const QString &name, Factory factory)
{
    // QHash::emplace overwrites, so adding a name a second time replaces its factory.
    routes_.emplace(name, std::move(factory));
}

QWidget *Navigator::create(const QString &name)
{
    const auto it = routes_.constFind(name);
    if (it == routes_.cend()) {
        dlog(QStringLiteral("no page for the route %1").arg(name));
        // Callers take null as "leave the stack alone", so an unknown route changes nothing.
        return nullptr;
    }
    return (*it)();
}

QWidget *Navigator::open(const QString &name)
{
    QWidget *page = create(name);
    if (!page)
        return nullptr;
    push({.name = name, .widget = page, .content = page});
    return page;
}

QWidget *Navigator::open(const QString &name, QWidget *page)
{
    if (!page)
        return nullptr;
    push({.name = name, .widget = page, .content = page});
    return page;
}

QWidget *Navigator::replace(const QString &name)
{
    // The new page is made before the old entry goes, so an unknown name does not cost the user
    // the page on screen.
    return replace(name, create(name));
}

QWidget *Navigator::replace(const QString &name, QWidget *page)
{
    if (!page)
        return nullptr;
    // Removing first hands the keyboard to the entry below, and push() then records that as the
    // place to return to. Listeners get one changed() for the whole exchange, from push().
    if (!entries_.isEmpty())
        removeAt(int(entries_.size()) - 1);
    push({.name = name, .widget = page, .content = page});
    return page;
}

void Navigator::close()
{
    if (!entries_.isEmpty())
        removeAt(int(entries_.size()) - 1);
    emit changed();
}

bool Navigator::closeEntryOf(const QWidget *widget)
{
    const QWidget *entry = entryOf(widget);
    for (int i = int(entries_.size()) - 1; i >= 0; --i) {
        if (entry && entries_[i].widget == entry) {
            removeAt(i);
            emit changed();
            return true;
        }
    }
    return false;
}

int Navigator::indexOf(const QWidget *widget) const
{
    // An entry whose widget was destroyed holds a null pointer. Without the test of `entry` in the
    // loop, a widget that belongs nowhere would match it.
    const QWidget *entry = entryOf(widget);
    for (int i = int(entries_.size()) - 1; entry && i >= 0; --i)
        if (entries_[i].widget == entry)
            return i;
    return -1;
}

QStringList Navigator::namesBelow(const QWidget *widget) const
{
    QStringList names;
    // With no entry found the index is -1 and the loop does not run, which gives the empty list.
    const int index = indexOf(widget);
    for (int i = 0; i < index; ++i)
        names << entries_[i].name;
    return names;
}

bool Navigator::backTo(const QWidget *widget, const QString &name)
{
    // Example: in the stack /a, /b, a dialog, /c, going back from /c to /a starts at index 2,
    // passes the dialog and /b and stops at 0; entries 3, 2 and 1 are then removed. For an unknown
    // widget the target starts at -2, and the test below returns false.
    const int index = indexOf(widget);
    int target = index - 1;
    while (target >= 0 && (entries_[target].dialog || entries_[target].name != name))
        --target;
    if (index < 0 || target < 0)
        return false;
    // From the top down, so that each page below gets the keyboard back in turn.
    while (entries_.size() > target + 1)
        removeAt(int(entries_.size()) - 1);
    emit changed();
    return true;
}

ModalLayer *Navigator::showDialog(QWidget *content, DialogOptions options)
{
    // The layer has no parent yet; push() adopts it.
    auto *layer = new ModalLayer(content, options.size);
    const bool dismissible = options.dismissible;
    if (dismissible)
        connect(layer, &ModalLayer::tappedOutside, this, [this, layer] { closeEntryOf(layer); });
    // `options.onClosed` is moved out here, so it must not be read from `options` afterwards.
    push({.name = options.name.isEmpty() ? QStringLiteral("dialog") : options.name,
          .widget = layer,
          .content = content,
          .dialog = true,
          .closesOnEscape = dismissible && options.escapeCloses,
          .onClosed = std::move(options.onClosed)});
    return layer;
}

void Navigator::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        !entries_.isEmpty() && entries_.last().dialog) {
        // A dialog that must stay ignores it; either way the page below never sees it.
        event->accept();
        if (entries_.last().closesOnEscape)
            closeEntryOf(entries_.last().widget);
        return;
    }
    QWidget::keyPressEvent(event);
}

void Navigator::push(Entry entry)
{
    // This must come before the new entry is shown and focused, or the old focus would be lost. It
    // may be null or lie outside the entry, which removeAt() checks before using it.
    if (!entries_.isEmpty())
        entries_.last().lastFocus = QApplication::focusWidget();
    // Taken now because `entry` is moved into the list below.
    QWidget *w = entry.widget;
    // Changing the parent hides a widget, so it stays unseen until arrange() shows it. No layout
    // manages the entries, hence the explicit geometry here and in resizeEvent().
    w->setParent(this);
    w->setGeometry(rect());
    entries_.append(std::move(entry));
    // Shows the new entry on top (it is the last one).
    arrange();
    // The new entry takes the keyboard: its first field or button, else itself.
    focusFirstIn(w);
    emit changed();
}

void Navigator::removeAt(int index)
{
    // The entry leaves the list before its widget is hidden: hiding can move the focus, and
    // keepFocusInTop() must by then see the new top.
    Entry entry = entries_.takeAt(index);
    if (entry.widget) {
        entry.widget->hide();
        // Deletion waits for the event loop because the call can come from a signal of this very
        // widget, such as a tap on a dialog's barrier.
        entry.widget->deleteLater();
    }
    arrange();
    // True only when the top entry was removed: taking index 2 of three leaves a size of 2, while
    // taking index 1 also leaves 2 and does not match. Closing an entry further down leaves the
    // focus alone.
    if (index == entries_.size() && !entries_.isEmpty()) {
        Entry &top = entries_.last();
        if (top.lastFocus && top.widget && top.widget->isAncestorOf(top.lastFocus))
            top.lastFocus->setFocus(Qt::OtherFocusReason);
        else if (top.widget)
            top.widget->setFocus(Qt::OtherFocusReason);
    }
    // Runs last, on the local copy, so the callback finds a settled stack and may open or close
    // entries itself. The caller's changed() comes after it.
    if (entry.onClosed)
        entry.onClosed();
}

void Navigator::arrange()
{
    // Shown: the entries from the top down to the first page.
    int firstShown = int(entries_.size()) - 1;
    // For page, page, dialog, dialog this stops at index 1, so the lower page is hidden and the
    // other three entries are shown. A stack of dialogs alone stops at 0.
    while (firstShown > 0 && entries_[firstShown].dialog)
        --firstShown;
    for (int i = 0; i < entries_.size(); ++i) {
        QWidget *w = entries_[i].widget;
        if (!w)
            continue;
        w->setVisible(i >= firstShown);
        // Raising each entry in turn from the bottom up makes the stacking order follow the list.
        w->raise();
        // Snack bars stand on the page, under the dialogs above it.
        if (i == firstShown)
            for (auto &bar : snackBars_)
                if (bar)
                    bar->raise();
    }
    placeSnackBar();
}

void Navigator::keepFocusInTop(QWidget *old, QWidget *now)
{
    // Pages without a dialog on top need no guard. A null `now` means that no widget of the
    // application has the focus, and widgets outside this navigator may take it freely.
    if (entries_.isEmpty() || !entries_.last().dialog || !now || !isAncestorOf(now))
        return;
    QWidget *top = entries_.last().widget;
    // Setting the focus below emits the signal again; this test ends that second round, since the
    // focus is then on the layer or inside it.
    if (!top || top == now || top->isAncestorOf(now))
        return;
    // The keyboard went to something below the dialog: back to where it was in the dialog.
    if (old && top->isAncestorOf(old))
        old->setFocus(Qt::OtherFocusReason);
    else
        focusFirstIn(top);
}

void Navigator::focusFirstIn(QWidget *w)
{
    // A page that names the field to start in (its focus proxy) starts there.
    if (QWidget *proxy = w->focusProxy();
        proxy && w->isAncestorOf(proxy) && proxy->isVisibleTo(w) && proxy->isEnabled()) {
        w->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The fallback when nothing inside can take the keyboard.
    QWidget *target = w;
    // The focus chain is a ring through the whole window, so the walk also meets widgets outside
    // `w` and ends on coming round to it. isVisibleTo() asks about visibility within `w`, which
    // works even while the window itself is not shown.
    for (QWidget *next = w->nextInFocusChain(); next && next != w;
         next = next->nextInFocusChain()) {
        if (w->isAncestorOf(next) && next->isVisibleTo(w) && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus)) {
            target = next;
            break;
        }
    }
    target->setFocus(Qt::OtherFocusReason);
}

std::function<void()> Navigator::showSnackBar(QWidget *content, const QColor &background,
                                              int duration)
{
    auto *bar = new SnackBar(content, background, duration, this);
    bar->hide();
    snackBars_.append(bar);
    QPointer<SnackBar> guard(bar);
    // Shared by the timeout and by the returned function, so it can run twice for one bar; the
    // guard makes a call after the bar's deletion do nothing.
    auto closeIt = [this, guard] {
        if (!guard)
            return;
        // Closing a bar that still waits must not start the next one, as the bar at the front is
        // still in sight.
        const bool wasShown = !snackBars_.isEmpty() && snackBars_.first() == guard;
        snackBars_.removeAll(guard);
        guard->hide();
        guard->deleteLater();
        if (wasShown)
            showNextSnackBar();
    };
    connect(bar, &SnackBar::timedOut, this, closeIt);
    // A size of 1 means that nothing was ahead of this bar, so it is shown at once.
    if (snackBars_.size() == 1)
        showNextSnackBar();
    // The caller may keep the function longer than the navigator lives, and `closeIt` holds a
    // plain `this`.
    QPointer<Navigator> self(this);
    return [self, closeIt] {
        if (self)
            closeIt();
    };
}

void Navigator::dropSnackBars()
{
    // The queue is emptied first, so a closing function called later finds no bar at the front and
    // brings up no successor.
    const QList<QPointer<SnackBar>> bars = std::exchange(snackBars_, {});
    for (const auto &bar : bars) {
        if (bar) {
            bar->hide();
            bar->deleteLater();
        }
    }
}

void Navigator::showNextSnackBar()
{
    snackBars_.removeAll(nullptr);
    if (snackBars_.isEmpty())
        return;
    SnackBar *bar = snackBars_.first();
    // Raises the bar over the page and sets its geometry before it appears.
    arrange();
    bar->show();
    bar->start();
}

void Navigator::placeSnackBar()
{
    for (auto &bar : snackBars_)
        if (bar)
            bar->setGeometry(0, height() - SnackBar::kHeight, width(), SnackBar::kHeight);
}

SnackBar *Navigator::currentSnackBar() const
{
    for (const auto &bar : snackBars_)
        if (bar && bar->isVisible())
            return bar;
    return nullptr;
}

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (const auto &e : entries_)
        names << e.name;
    return names;
}

QWidget *Navigator::topPage() const
{
    for (int i = int(entries_.size()) - 1; i >= 0; --i)
        if (!entries_[i].dialog)
            return entries_[i].widget;
    return nullptr;
}

QWidget *Navigator::top() const
{
    return entries_.isEmpty() ? nullptr : entries_.last().content;
}

QList<QWidget *> Navigator::dialogs() const
{
    QList<QWidget *> out;
    for (const auto &e : entries_)
        if (e.dialog)
            out << e.content;
    return out;
}

QWidget *Navigator::entryOf(const QWidget *widget) const
{
    // Entries are siblings, so at most one of them can hold the widget. A null widget matches
    // none.
    for (const auto &e : entries_)
        if (e.widget && (e.widget == widget || e.widget->isAncestorOf(widget)))
            return e.widget;
    return nullptr;
}

void Navigator::resizeEvent(QResizeEvent *)
{
    // Hidden entries are resized too, so they fit when they come back into view.
    for (auto &e : entries_)
        if (e.widget)
            e.widget->setGeometry(rect());
    placeSnackBar();
}

std::function<std::function<void()>()> Navigator::refreshingOn(Navigator *navigator)
{
    // The result is an empty function once the navigator has gone, so callers must test it before
    // calling it.
    return [nav = QPointer<Navigator>(navigator)]() -> std::function<void()> {
        return nav ? nav->showRefreshing() : std::function<void()>{};
    };
}

std::function<void()> Navigator::showRefreshing()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("refreshing"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(
        Icons::pixmap(QStringLiteral("refresh"), Theme::kText, 20, devicePixelRatioF()));
    auto *text = new QLabel(tr("refreshing..."));
    QPalette p = text->palette();
    p.setColor(QPalette::WindowText, Theme::kText);
    text->setPalette(p);
    layout->addWidget(icon);
    layout->addWidget(text);
    // Not the page colour: on the page colour the bar would not be seen at all.
    const auto close = showSnackBar(row, Theme::kGrey800, SnackBar::kDefaultDuration);
    // Taken from the row's parent, since showSnackBar() returns only the closing function. If that
    // parent is no SnackBar, the function below does nothing.
    const QPointer<SnackBar> bar = qobject_cast<SnackBar *>(row->parentWidget());
    return [close, bar] {
        if (!bar)
            return;
        const qint64 shown = bar->shownFor();
        if (shown < 0)
            bar->shortenTo(kMinimumRefreshing); // still waiting for its turn
        else if (shown < kMinimumRefreshing)
            QTimer::singleShot(kMinimumRefreshing - shown, bar, close);
        else
            close();
    };
}
