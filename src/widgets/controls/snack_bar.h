// A short message at the bottom of the window; the navigator shows one at a time.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class SnackBar : public QWidget {
    Q_OBJECT
public:
    // Shows `content` on `background` for `duration` milliseconds once it is shown.
    SnackBar(QWidget *content, QColor background, int duration, QWidget *parent = nullptr);

    QWidget *content() const { return content_; }
    int duration() const { return duration_; }
    // Starts the display time; the navigator calls it when the bar becomes visible.
    void start();
    // How long the bar has been shown, in milliseconds; -1 before it is shown.
    qint64 shownFor() const { return shown_.isValid() ? shown_.elapsed() : -1; }
    // Makes a bar that is not shown yet time out `ms` after it is shown.
    void shortenTo(int ms);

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
    QElapsedTimer shown_;
};
