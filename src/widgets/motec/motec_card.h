// One MoTeC log drawn as a card: its track image with the car icon over it, its age, car and
// track with the log's lap figures under them, and an optional view of the calling screen at
// the right end. Always drawn with the border and the gradient of a highlighted setup card.
// The figures line is left out until the figures have been read; a tap on figures with
// timed laps asks for the lap chart.
#pragma once

#include "domain/lap_summary.h"
#include "domain/motec_log.h"
#include "widgets/controls/elided_label.h"

#include <QFrame>
#include <optional>

class QLabel;
class UiState;

class MotecCard : public QFrame {
    Q_OBJECT
public:
    MotecCard(UiState &ui, MotecLogPtr log, QWidget *trailing = nullptr, QWidget *parent = nullptr);

    const MotecLogPtr &log() const { return log_; }
    QWidget *trailing() const { return trailing_; }
    ElidedLabel *ageLabel() const { return age_; }
    ElidedLabel *carLabel() const { return car_; }
    ElidedLabel *trackLabel() const { return track_; }
    QLabel *figuresLabel() const { return figures_; }

    // Shows the log's figures: their text, or "no lap data" when it has none.
    void setFigures(const std::optional<LapSummary> &summary);
    bool hasFigures() const { return figuresRead_; }
    const std::optional<LapSummary> &figures() const { return summary_; }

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

signals:
    // The figures line was tapped while it shows timed laps.
    void figuresTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    UiState &ui_;
    MotecLogPtr log_;
    QWidget *trailing_;
    ElidedLabel *age_;
    ElidedLabel *car_;
    ElidedLabel *track_;
    QLabel *figures_;
    std::optional<LapSummary> summary_;
    bool figuresRead_ = false;
};
