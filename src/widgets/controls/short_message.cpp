/*
 * Builds a one-line label and hands it to the navigator as a snack bar. label() gives it no
 * parent, so a caller that uses it directly has to place it in a widget.
 */
#include "short_message.h"

#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"

#include <QLabel>

namespace ShortMessage {

QLabel *label(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("message"));
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Theme::kText);
    label->setPalette(p);
    return label;
}

void show(Navigator *navigator, const QString &text)
{
    if (!navigator)
        return;
    navigator->showSnackBar(label(text), Theme::kCard, kDuration);
}

} // namespace ShortMessage
