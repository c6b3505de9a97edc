#include "form_message.h"

#include "widgets/frame/theme.h"

FormMessage::FormMessage(int width, QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("formMessage"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setFixedWidth(width);
    setFont(Theme::font(1.0));
    setContentsMargins(0, 8, 0, 0);
    // Screen readers say it as soon as it changes.
    setAccessibleName(QStringLiteral("Form message"));
    clear();
}

void FormMessage::showError(const QString &text)
{
    error_ = true;
    showText(text, Theme::kError);
}

void FormMessage::showInfo(const QString &text)
{
    error_ = false;
    showText(text, Theme::kText);
}

void FormMessage::clear()
{
    error_ = false;
    setText(QString());
    // Keeps room for two lines, so that the form does not move when a message comes or
    // goes.
    setMinimumHeight(2 * fontMetrics().lineSpacing() + contentsMargins().top() + 4);
}

void FormMessage::showText(const QString &text, const QColor &colour)
{
    setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    setText(text);
}
