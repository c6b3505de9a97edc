// An on/off switch: a track with a round thumb that sits right when on. A click asks for
// the other state through toggled(); the caller sets the shown state.
#pragma once

#include <QAbstractButton>

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {52, 32}; }

    // Shows `on` without emitting anything.
    void setOn(bool on);
    bool isOn() const { return on_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    bool on_ = false;
};
