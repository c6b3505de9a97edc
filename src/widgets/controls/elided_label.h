// A one-line label that fits any width: a text too long for the room it is given ends in
// "…", and its tooltip then holds the whole text. Its minimum width is small, so a long
// name never pushes the widgets beside it out of their place.
#pragma once

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    // Hides QLabel::setText so that the tooltip follows the text.
    void setText(const QString &text);
    // The text as drawn at the present width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateTip();

    static constexpr int kMinimumWidth = 48;
};
