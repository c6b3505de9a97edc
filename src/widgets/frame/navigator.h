// The window's stack of routes: pages opened by name on top of each other, modal dialogs
// over them, and snack bars at the bottom. Only the top-most page (and the dialogs above
// it) are shown.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>

class ModalLayer;
class SnackBar;

struct DialogOptions {
    QString name;                   // how the dialog is listed in routeNames()
    QSize size;                     // the dialog box's size; empty: what the content asks for
    bool dismissible = true;        // a tap outside the dialog closes it, and so does Esc
    bool escapeCloses = true;       // with `dismissible`: Esc closes it too
    std::function<void()> onClosed; // run once the dialog has closed, however it closed
};

class Navigator : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *()>;

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator that holds `widget` (its page, dialog or overlay), or null.
    static Navigator *of(const QWidget *widget);

    void addRoute(const QString &name, Factory factory);
    bool hasRoute(const QString &name) const { return routes_.contains(name); }

    // Opens the route `name` on top of everything. Returns its page.
    QWidget *open(const QString &name);
    // Opens `page`, made by the caller with what it shows, as the route `name` on top of
    // everything. Returns it.
    QWidget *open(const QString &name, QWidget *page);
    // Closes the top-most entry (a page or a dialog) and opens `name` in its place.
    QWidget *replace(const QString &name);
    // The same with `page`, made by the caller with what it shows.
    QWidget *replace(const QString &name, QWidget *page);
    // Closes the top-most entry.
    void close();
    // Closes the page or dialog that holds `widget`. False when it holds none.
    bool closeEntryOf(const QWidget *widget);
    // Goes back from the entry that holds `widget` to the nearest page below it named
    // `name`: closes that entry, everything above it and everything between. False (and
    // nothing closed) when there is no such page below.
    bool backTo(const QWidget *widget, const QString &name);
    // The names of the entries below the one that holds `widget`, bottom to top (empty
    // when no entry holds it).
    QStringList namesBelow(const QWidget *widget) const;

    // Shows `content` as a modal dialog on top. Returns the layer that holds it.
    ModalLayer *showDialog(QWidget *content, DialogOptions options = {});

    // Shows a snack bar with `content` on `background`. Snack bars take turns: a new one
    // waits until the one shown has gone. Returns the function that closes this one.
    std::function<void()> showSnackBar(QWidget *content, const QColor &background, int duration);
    // Closes the snack bar shown and drops the waiting ones (their Undo belongs to a session
    // that has ended).
    void dropSnackBars();

    // Shows the "refreshing..." bar of a reload: the refresh icon and the text in the icons'
    // colour on a raised surface that stands out from the page. Returns the function that
    // closes it; the bar stays at least kMinimumRefreshing milliseconds in sight, so that a
    // reload that ends at once is still seen to have happened.
    std::function<void()> showRefreshing();
    // What a reload calls to show that bar on `navigator` (nothing once it has gone).
    static std::function<std::function<void()>()> refreshingOn(Navigator *navigator);
    static constexpr int kMinimumRefreshing = 1200;

    // The entries, bottom to top: route names for pages, the dialog's name for dialogs.
    QStringList routeNames() const;
    // The top-most page (below any dialogs), and the top-most entry's widget: a page, or
    // the content of a dialog.
    QWidget *topPage() const;
    QWidget *top() const;
    // The contents of the open dialogs, bottom to top.
    QList<QWidget *> dialogs() const;
    // The snack bar shown now, or null.
    SnackBar *currentSnackBar() const;
    int pendingSnackBars() const { return int(snackBars_.size()); }

    // The page or dialog layer that holds `widget`, or null.
    QWidget *entryOf(const QWidget *widget) const;

signals:
    // After every change of the stack.
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Esc that nothing inside the top-most dialog took: closes it when it may be closed.
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Entry {
        QString name;
        QPointer<QWidget> widget; // the page, or the dialog's layer
        QWidget *content = nullptr;
        bool dialog = false;
        bool closesOnEscape = false;
        std::function<void()> onClosed;
        QPointer<QWidget> lastFocus;
    };

    QWidget *create(const QString &name);
    // The index of the entry that holds `widget`, or -1.
    int indexOf(const QWidget *widget) const;
    void push(Entry entry);
    void removeAt(int index);
    void arrange();
    void placeSnackBar();
    void showNextSnackBar();
    void keepFocusInTop(QWidget *old, QWidget *now);
    static void focusFirstIn(QWidget *widget);

    QHash<QString, Factory> routes_;
    QList<Entry> entries_;
    QList<QPointer<SnackBar>> snackBars_; // the first one is shown
    QMetaObject::Connection focusWatch_;
};
