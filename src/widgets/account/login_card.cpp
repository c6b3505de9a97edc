/*
 * Builds the card that the login and create-account forms share. The constructor starts a column
 * with the heading, and later calls append to it, so the order of calls is the order on screen. A
 * filled card is then wrapped into a page body. The static helpers touch no card: they work on the
 * button and fields handed to them.
 */
#include "login_card.h"

#include "widgets/controls/text_field.h"
#include "widgets/frame/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

LoginCard::LoginCard(const QString &heading, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("loginCard"));
    // The margin is added outside the 300 pixels and again in the contents margins below, so it
    // cancels out: (300 + 2m) - 2(m + 22) leaves 256 pixels of width for fields.
    setFixedSize(kSize + 2 * Theme::kCardMargin, kSize + 2 * Theme::kCardMargin);
    column_ = new QVBoxLayout(this);
    const int m = Theme::kCardMargin;
    column_->setContentsMargins(m + 22, m + 14, m + 22, m + 14);
    column_->setSpacing(0);
    auto *title = new QLabel(heading);
    title->setObjectName(QStringLiteral("heading"));
    title->setFont(Theme::font(1.6, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    column_->addWidget(title);
}

TextField *LoginCard::addField(const QString &label, bool obscured)
{
    auto *field = new TextField(label, obscured);
    // A stretch goes before each item and none after the last, so the free height is shared
    // between the items and the last one ends at the bottom margin.
    column_->addStretch();
    column_->addWidget(field);
    return field;
}

QPushButton *LoginCard::addButton(const QString &text, bool filled)
{
    auto *button = new QPushButton(text);
    button->setObjectName(text);
    // The radii in the style are half of these heights (19 of 38, 16 of 32), which gives round
    // ends; change them together.
    button->setFixedHeight(filled ? 38 : 32);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        filled ? QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                "border-radius: 19px; font-weight: 600; }"
                                "QPushButton:hover { background: %2; }"
                                "QPushButton:disabled { background: %3; color: %4; }")
                     .arg(Theme::kPrimary.name(), Theme::kPrimary.lighter(115).name(),
                          Theme::kPrimary.darker(160).name(),
                          Theme::kSecondaryText.name(QColor::HexArgb))
               : QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                "border-radius: 16px; }"
                                "QPushButton:hover { background: rgba(244,67,54,30); }")
                     .arg(Theme::kPrimary.name()));
    column_->addStretch();
    column_->addWidget(button);
    return button;
}

void LoginCard::submitWith(QPushButton *button, std::initializer_list<TextField *> fields,
                           QObject *context, const std::function<void()> &submit)
{
    // Disabling the button does not stop Enter in a field, so `submit` itself must ignore calls
    // while a request is out.
    connect(button, &QPushButton::clicked, context, submit);
    for (TextField *field : fields)
        connect(field->edit(), &QLineEdit::returnPressed, context, submit);
}

QWidget *LoginCard::centredWith(QWidget *message)
{
    auto *body = new QWidget;
    auto *centre = new QVBoxLayout(body);
    centre->addStretch();
    // The layout makes `body` the parent of the card and the message, so whoever owns the body
    // owns both.
    centre->addWidget(this, 0, Qt::AlignHCenter);
    centre->addWidget(message, 0, Qt::AlignHCenter);
    centre->addStretch();
    return body;
}

void LoginCard::setBusy(QPushButton *button, bool busy, const QString &busyText)
{
    if (!button)
        return;
    // The button's own text is kept once, at the first call, so a repeated busy call cannot store
    // the busy text as the idle one: "Submit", "Logging in…", then "Submit" again.
    const char *idle = "idleText";
    if (!button->property(idle).isValid())
        button->setProperty(idle, button->text());
    button->setEnabled(!busy);
    button->setText(busy ? busyText : button->property(idle).toString());
    button->setCursor(busy ? Qt::BusyCursor : Qt::PointingHandCursor);
}

void LoginCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Theme::paintCard(p, rect());
}
