// The dialog of a dropped setup file: the file's name, the car it is for with its icon, and
// every track of the game to choose from, those of the library first. Tapping a track chooses
// its folder and closes the dialog.
#pragma once

#include <QWidget>

class QAbstractButton;
class UiState;

class SetupImportDialog : public QWidget {
    Q_OBJECT
public:
    SetupImportDialog(UiState &ui, const QString &fileName, const QString &car,
                      QWidget *parent = nullptr);

    // The track entries, in the order offered; each one's text is the folder it chooses.
    QList<QAbstractButton *> trackEntries() const { return entries_; }
    // Whether the car's picture comes from the service (else the placeholder icon shows).
    bool hasCarPicture() const { return hasCarPicture_; }

    static constexpr int kWidth = 650;
    static constexpr int kHeight = 700;

signals:
    void trackChosen(const QString &track);

private:
    QList<QAbstractButton *> entries_;
    bool hasCarPicture_ = false;
};
