// A one-line field for a folder path. While it does not have the focus, a path too long
// for it is shown elided in its middle (the start and the last folder stay readable); the
// text itself, and what Enter stores, is always the whole path, which the tooltip shows.
#pragma once

#include <QLineEdit>

class PathField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    // What the field shows now.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textArea() const;
};
