// The two notices of the version check, shown as dialogs over the pages:
// - this version can no longer be used: every way of closing it ends the program with
//   status 1, "Update Now!" after asking the browser for the update page;
// - an update is available and this version is usable until a date: "Update Now!" asks the
//   browser for the update page and leaves it open; however it closes, no later check of
//   this run shows a notice again.
#pragma once

#include <QDateTime>
#include <QWidget>
#include <optional>

class Navigator;
class QLabel;
class QPushButton;
class UiState;

class VersionNoticeDialog : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Outdated, UpdateAvailable };

    // `usableUntil`: the date the text names; the outdated notice shows its text only with one.
    VersionNoticeDialog(UiState &ui, Kind kind, std::optional<QDateTime> usableUntil,
                        QWidget *parent = nullptr);

    Kind kind() const { return kind_; }
    QString title() const;
    // The notice's text; empty when it shows none.
    QString text() const;
    QPushButton *updateButton() const { return update_; }
    // "Exit the Application" or "I'll update another time".
    QPushButton *otherButton() const { return other_; }

    // Shows the notice over `navigator`. Returns it.
    static VersionNoticeDialog *showOutdated(UiState &ui, Navigator &navigator,
                                             std::optional<QDateTime> usableUntil);
    static VersionNoticeDialog *showUpdateAvailable(UiState &ui, Navigator &navigator,
                                                    QDateTime usableUntil);

    // The names under which the notices are listed among the navigator's entries.
    static inline const QString kOutdatedName = QStringLiteral("version-outdated");
    static inline const QString kUpdateName = QStringLiteral("version-update");

private:
    void openUpdatePage();
    void closeNotice();

    UiState &ui_;
    Kind kind_;
    QLabel *title_;
    QLabel *text_;
    QPushButton *update_;
    QPushButton *other_;
};
