/*
 * Builds text labels; notice() takes a label from plain() and adds a frame. They are made without
 * a parent, so the caller owns them until a layout or a parent takes them over.
 */
#include "labels.h"

#include <QLabel>

namespace Labels {

QLabel *plain(const QString &text, double scale, const QColor &colour)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(scale));
    label->setWordWrap(true);
    QPalette p = label->palette();
    // WindowText is the role in which QLabel draws its text.
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

QLabel *notice(const QString &text)
{
    QLabel *label = plain(text, 1.15);
    label->setObjectName(QStringLiteral("notice"));
    label->setContentsMargins(16, 12, 16, 12);
    label->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 10px; }")
                             .arg(Theme::kGrey.name()));
    return label;
}

} // namespace Labels
