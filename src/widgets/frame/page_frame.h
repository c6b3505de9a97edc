// The frame of a page: a top bar and the body below it. Pages have an opaque page-coloured
// background; a transparent frame lets a dialog's background show through.
#pragma once

#include <QWidget>

class QVBoxLayout;

class PageFrame : public QWidget {
    Q_OBJECT
public:
    explicit PageFrame(QWidget *parent = nullptr, bool transparent = false);

    // Puts `bar` into the top bar (replacing what was there); null leaves an empty bar.
    void setTopBar(QWidget *bar);
    // Shows or leaves out the top bar (a view inside a dialog under its own header).
    void setTopBarShown(bool shown);
    // Puts `body` below the bar, replacing the body before (which is deleted).
    void setBody(QWidget *body);
    // Replaces the body with a spinning progress ring in its centre.
    void showProgress();

    QWidget *topBar() const { return barContent_; }
    QWidget *body() const { return body_; }

    // A top bar that shows only a title.
    static QWidget *titleBar(const QString &title);

private:
    QWidget *bar_;
    QWidget *barContent_ = nullptr;
    QWidget *body_ = nullptr;
    QVBoxLayout *layout_;
};
