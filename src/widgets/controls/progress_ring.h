// The spinning circle shown while something loads.
#pragma once

#include <QTimer>
#include <QWidget>

// The timer runs from the show event to the hide event, so a hidden ring asks for no repaints.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {kSize, kSize}; }

    static constexpr int kSize = 36;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer timer_;
    // From 0 to 1199; hiding keeps it.
    int step_ = 0;
};
