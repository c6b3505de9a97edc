/*
 * Paints a path cut in its middle while the field lacks the focus and the text is too long;
 * otherwise QLineEdit paints as usual. shownText() decides which, and the stored text stays
 * untouched.
 */
#include "path_field.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

constexpr int kPadding = 8; // the horizontal padding of the field's style

} // namespace

QRect PathField::textArea() const
{
    const QMargins margins = textMargins();
    return contentsRect().adjusted(kPadding + margins.left(), 0, -kPadding - margins.right(), 0);
}

QString PathField::shownText() const
{
    if (hasFocus() || text().isEmpty())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textArea().width());
}

void PathField::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The base class would draw the whole text, so the style draws just the panel here.
    QPainter p(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &p, this);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(textArea(), Qt::AlignVCenter | Qt::AlignLeft, shown);
}
