// The settings view: one card per setting that has a title, each with its control. Used
// as the "/settings" page (with the navigation bar) and inside the settings dialog
// (transparent, without the bar). Every change goes straight to the settings store; the
// view reads the store again at every change notification.
#pragma once

#include <QHash>
#include <QWidget>

class PageFrame;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
class ToggleSwitch;
class UiState;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(UiState &ui, bool showNavigation, bool transparent = false,
                 QWidget *parent = nullptr);

    bool showNavigation() const { return showNavigation_; }
    bool isTransparent() const { return transparent_; }
    // False while the progress indicator stands in for the list.
    bool isListShown() const { return list_ != nullptr; }
    // The keys of the settings listed, in order.
    QStringList listedKeys() const;

    // The controls of the listed settings, by key (null for another kind or key).
    ToggleSwitch *toggleFor(const QString &key) const;
    QComboBox *dropDownFor(const QString &key) const;
    QLineEdit *fieldFor(const QString &key) const;

    // Opens the folder picker for the text setting `key`.
    void pickFolder(const QString &key);
    // The line under the field of `key` that tells what the folder just chosen holds;
    // empty when none is shown.
    QString foundText(const QString &key) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redraw();
    void buildList();
    QWidget *entryFor(const QString &key);

    UiState &ui_;
    bool showNavigation_;
    bool transparent_;
    PageFrame *frame_;
    QWidget *list_ = nullptr;
    QStringList keys_;
    QHash<QString, QWidget *> controls_;
    QHash<QString, std::pair<QString, QString>> found_; // key -> (folder chosen, its summary)
    bool redrawPending_ = false;
};
