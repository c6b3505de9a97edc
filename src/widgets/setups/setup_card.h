// One setup drawn as a card: its track image with the car icon over it, its name, car and
// track, the examine button and an optional view of the calling screen at the right end.
#pragma once

#include "domain/setup.h"
#include "widgets/controls/elided_label.h"

#include <QFrame>

class QLabel;
class QVBoxLayout;
class QToolButton;
class UiState;

class SetupCard : public QFrame {
    Q_OBJECT
public:
    SetupCard(UiState &ui, SetupPtr setup, QWidget *trailing = nullptr, bool highlighted = false,
              QWidget *parent = nullptr);

    const SetupPtr &setup() const { return setup_; }
    // Shows another setup in this card (lists reuse their cards while scrolling).
    void setSetup(SetupPtr setup, bool highlighted);
    QWidget *trailing() const { return trailing_; }
    bool isHighlighted() const { return highlighted_; }
    QToolButton *examineButton() const { return examine_; }
    ElidedLabel *nameLabel() const { return name_; }
    ElidedLabel *carLabel() const { return car_; }
    ElidedLabel *trackLabel() const { return track_; }

    // Shows `setup` in the examine view, opened on top of the page of `from`.
    static void examineSetup(UiState &ui, const QWidget *from, SetupPtr setup);

    // The card's shape inside its margin, and the colours of its background: the
    // gradient's two ends (bottom left, top right), equal when the card is plain.
    QRectF cardRect() const;
    QColor backgroundBottomLeft() const;
    QColor backgroundTopRight() const;
    // 2 when highlighted, 0 otherwise.
    int borderWidth() const { return highlighted_ ? 2 : 0; }

    // A card's three texts, spread evenly over its height: a title at 1.5 times the normal
    // size, the car and the track, plain text that lets taps through and ends in "…" where
    // the card is too narrow for it. The labels are named `titleName`, "car" and "track".
    struct Texts {
        ElidedLabel *title;
        ElidedLabel *car;
        ElidedLabel *track;
        QVBoxLayout *column;
    };
    static Texts texts(const QString &title, const QString &car, const QString &track,
                       const QString &titleName);

    static constexpr int kPictureWidth = 170;
    static constexpr int kCardHeight = 100;
    static constexpr int kRadius = 15;
    static constexpr int kMargin = 10;

    // Shows the whole text of a shortened label of `texts` under `pos` as a tooltip; the
    // labels let the mouse through, so their card answers for them.
    static bool showTextTip(const QWidget *card, const Texts &texts, const QPoint &pos,
                            const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void examine();
    // The shadow, the background and the border, at the card's size.
    QPixmap background() const;

    UiState &ui_;
    SetupPtr setup_;
    QWidget *trailing_;
    bool highlighted_;
    ElidedLabel *name_;
    ElidedLabel *car_;
    ElidedLabel *track_;
    QToolButton *examine_;
};
