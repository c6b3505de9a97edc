// A short message at the bottom of the window; the navigator shows one at a time.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <functional>

class SnackBar : public QWidget {
    Q_OBJECT
public:
    // Shows `content` on `background` for `duration` milliseconds once it is shown.
    SnackBar(QWidget *content, QColor background, int duration, QWidget *parent = nullptr);

    QWidget *content() const { return content_; }
    int duration() const { return duration_; }
    // Starts the display time; the navigator calls it when the bar becomes visible.
    void start();

    // Shows the "refreshing..." bar of a reload on `navigator`: the refresh icon and the
    // text in the icons' colour on the page colour. Returns the function that closes it.
    static std::function<void()> showRefreshing(class Navigator *navigator);

    static constexpr int kHeight = 48;
    // The usual display time.
    static constexpr int kDefaultDuration = 4000;

signals:
    void timedOut();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *content_;
    QColor background_;
    int duration_;
    QTimer timer_;
};
