/*
 * Stacks a label over a line edit that shows just a bottom rule, and hands their texts back.
 */
#include "text_field.h"

#include "widgets/frame/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TextField::TextField(const QString &label, bool obscured, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    label_ = new QLabel(label);
    label_->setFont(Theme::font(0.9));
    // Plain text keeps markup characters in a label from being rendered as HTML.
    label_->setTextFormat(Qt::PlainText);
    edit_ = new QLineEdit;
    edit_->setAccessibleName(label);
    edit_->setMinimumHeight(32);
    if (obscured)
        edit_->setEchoMode(QLineEdit::Password);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; "
                                        "border-bottom: 1px solid %1; padding: 0 2px; "
                                        "lineedit-password-character: 8226; }"
                                        "QLineEdit:focus { border-bottom: 2px solid %2; }")
                             .arg(Theme::kGrey.name(), Theme::kPrimary.name()));
    // With a buddy set, an ampersand in the label marks a shortcut that moves the focus to the
    // edit; label() still returns the text with the ampersand in it.
    label_->setBuddy(edit_);
    column->addWidget(label_);
    column->addWidget(edit_);
}

QString TextField::label() const
{
    return label_->text();
}

QString TextField::text() const
{
    return edit_->text();
}
