// The lap times of one MoTeC log as a bar chart: one bar per timed lap, labelled with the
// lap's number in the log, the best lap in green with its time over it. Shown as a small
// dialog that closes with Esc, a tap outside it or its close button.
#pragma once

#include "domain/lap_summary.h"

#include <QWidget>

class Navigator;
class QPushButton;

class LapChart : public QWidget {
    Q_OBJECT
public:
    LapChart(LapSummary summary, QString title, QWidget *parent = nullptr);

    // Shows the chart of `summary` as a dialog on top of `navigator`.
    static LapChart *open(Navigator &navigator, const LapSummary &summary, const QString &title);

    const LapSummary &summary() const { return summary_; }
    QPushButton *closeButton() const { return close_; }
    // Where the bar of the timed lap `index` (0 for the first timed lap) is drawn.
    QRectF barRect(int index) const;
    // The bar drawn as the best lap; -1 when the log names none.
    int bestIndex() const;

    static constexpr QSize kSize{720, 420};

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The area the bars stand in.
    QRectF plotRect() const;

    LapSummary summary_;
    QString title_;
    QPushButton *close_;
    qint64 floorMs_ = 0; // the time at the bars' foot
    qint64 topMs_ = 1;   // the time at the plot's top
};
