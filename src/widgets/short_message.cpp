/*
 * Wraps a text in a label and has the navigator show it as a snack bar.
 */
#include "short_message.h"

#include "navigator.h"
#include "theme.h"

#include <QLabel>

namespace ShortMessage {

void show(Navigator *navigator, const QString &text)
{
    if (!navigator)
        return;
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("message"));
    // Keeps a text with tags in it from being shown as markup.
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Theme::kText);
    label->setPalette(p);
    navigator->showSnackBar(label, Theme::kCard, kDuration);
}

} // namespace ShortMessage
