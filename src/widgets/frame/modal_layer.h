// One modal dialog over the pages: a dimmed barrier that takes every tap, and the dialog's
// box in the middle holding its content.
#pragma once

#include <QSize>
#include <QWidget>

class ModalLayer : public QWidget {
    Q_OBJECT
public:
    // `boxSize`: the box's size; empty: the content's size hint. Always kept inside the
    // layer with a margin.
    ModalLayer(QWidget *content, QSize boxSize, QWidget *parent = nullptr);

    QWidget *content() const { return content_; }
    QWidget *box() const { return box_; }
    QRect boxGeometry() const;

    static constexpr int kInset = 24;
    static constexpr int kRadius = 16;

signals:
    // A tap on the barrier, outside the box.
    void tappedOutside();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void place();

    QWidget *content_;
    QWidget *box_;
    QSize boxSize_;
    bool pressedOutside_ = false;
};
