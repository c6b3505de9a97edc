/*
 * Draws one line of text, cut to the present width, and keeps the tooltip in step with it.
 * Painting and the test for elision both go through shownText(), so they agree. A new text, a
 * resize and a font change each end in updateTip(), as each can change whether the text fits.
 */
#include "elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setText(text);
}

void ElidedLabel::setText(const QString &text)
{
    QLabel::setText(text);
    updateTip();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize full = QLabel::minimumSizeHint();
    // A short text keeps its own minimum: 30 pixels stay 30, while 400 become 48.
    return {qMin(full.width(), kMinimumWidth), full.height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    style()->drawItemText(&p, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(),
                          isEnabled(), shownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateTip();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateTip();
}

void ElidedLabel::updateTip()
{
    // A tooltip set by the caller for another purpose stays; only the whole text is ours.
    const bool ours = toolTip().isEmpty() || property("elidedTip").toBool();
    if (!ours)
        return;
    const bool elided = isElided();
    // Marks the tooltip as set here; otherwise the next call would take it for the caller's and
    // leave it out of date.
    setProperty("elidedTip", elided);
    setToolTip(elided ? text() : QString());
}
