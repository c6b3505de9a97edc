// One MoTeC log drawn as a card: its track image with the car icon over it, its age, car and
// track, and an optional view of the calling screen at the right end. Always drawn with the
// border and the gradient of a highlighted setup card.
#pragma once

#include "domain/motec_log.h"

#include <QFrame>

class QLabel;
class UiState;

class MotecCard : public QFrame {
    Q_OBJECT
public:
    MotecCard(UiState &ui, MotecLogPtr log, QWidget *trailing = nullptr, QWidget *parent = nullptr);

    const MotecLogPtr &log() const { return log_; }
    QWidget *trailing() const { return trailing_; }
    QLabel *ageLabel() const { return age_; }
    QLabel *carLabel() const { return car_; }
    QLabel *trackLabel() const { return track_; }

    // The card's shape inside its margin.
    QRectF cardRect() const;

    static constexpr int kPictureWidth = 170;
    static constexpr int kCarIconSize = 60;
    static constexpr int kCardHeight = 100;
    static constexpr int kMargin = 10;
    static constexpr int kRadius = 15;
    static constexpr int kBorder = 2;
    // The height a card takes in a list, margins included.
    static constexpr int kRowHeight = kCardHeight + 2 * kMargin;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    UiState &ui_;
    MotecLogPtr log_;
    QWidget *trailing_;
    QLabel *age_;
    QLabel *car_;
    QLabel *track_;
};
