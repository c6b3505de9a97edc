// Picks a folder below one root folder: a path bar that starts with the root's name, the
// entries of the folder shown (only names without "."), and Select and Cancel. A tap
// highlights a folder, a double tap or Enter goes into it; Select takes the highlighted
// folder, else the one shown.
#pragma once

#include <QWidget>
#include <optional>

class UiState;
#include <functional>

class QListWidget;
class QListWidgetItem;
class QHBoxLayout;
class QPushButton;

class FolderPicker : public QWidget {
    Q_OBJECT
public:
    // `onPicked` receives the chosen folder's full path (native separators).
    FolderPicker(const QString &root, QString rootName, std::function<void(QString)> onPicked,
                 QWidget *parent = nullptr);

    // Where a picker for a Setups folder starts: the Setups folder in use, else HOME, else
    // USERPROFILE, else the Documents folder. Its root is that folder's parent, named after
    // the game when a Setups folder is in use. Without a Setups folder in use, the game's
    // folder in Steam's Proton prefix (Linux) is the root when it exists.
    struct Start {
        QString root;
        QString rootName;
    };
    static Start startForSetupsFolder(const std::optional<QString> &setupsFolder);

    // Opens a picker for the Setups folder over the page of `context`.
    static FolderPicker *open(UiState &ui, QWidget *context, std::function<void(QString)> onPicked);

    QString root() const { return root_; }
    QString rootName() const { return rootName_; }
    QString currentFolder() const { return current_; }
    // The names listed now, in order.
    QStringList entryNames() const;

    // Highlights the listed folder `name` (as a tap does); false when none is listed.
    bool highlight(const QString &name);
    // Goes into the listed entry `name` when it is a folder.
    bool enter(const QString &name);
    void goTo(const QString &folder);
    // Picks the highlighted folder, else the one shown, and closes the picker.
    void pick();
    // The folder Select would pick now.
    QString folderToPick() const;
    // The path bar's labels, in order ("…" for the folders left out to make it fit).
    QStringList pathLabels() const;
    // Closes the picker without picking.
    void cancel();

    QPushButton *selectButton() const { return select_; }
    QPushButton *cancelButton() const { return cancel_; }

    // The names the picker lists: those without a ".".
    static bool listed(const QString &name) { return !name.contains(QLatin1Char('.')); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Crumb {
        QString label;
        QString target;
    };
    void showFolder();
    void layoutPath();
    void closePicker();

    QString root_;
    QString rootName_;
    QString current_;
    std::function<void(QString)> onPicked_;
    QList<Crumb> crumbs_; // root first, the folder shown last
    QWidget *pathBar_;
    QHBoxLayout *path_;
    QListWidget *list_;
    QPushButton *select_;
    QPushButton *cancel_;
};
