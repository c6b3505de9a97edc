// The card of the login and create-account forms: 300 by 300, a heading, then fields and
// buttons one below the other with even spacing.
#pragma once

#include <QFrame>

#include <functional>
#include <initializer_list>

class QPushButton;
class QVBoxLayout;
class TextField;

class LoginCard : public QFrame {
    Q_OBJECT
public:
    explicit LoginCard(const QString &heading, QWidget *parent = nullptr);

    TextField *addField(const QString &label, bool obscured = false);
    // `filled`: the main action, filled red; otherwise a plain text button.
    QPushButton *addButton(const QString &text, bool filled);

    // Pressing `button`, or Enter in any of `fields`, runs `submit` while `context` lives.
    static void submitWith(QPushButton *button, std::initializer_list<TextField *> fields,
                           QObject *context, const std::function<void()> &submit);
    // A page body with the card in its middle and `message` under the card.
    QWidget *centredWith(QWidget *message);

    // While a request is out: `button` is disabled and says `busyText`; afterwards it is
    // enabled with its own text again.
    static void setBusy(QPushButton *button, bool busy, const QString &busyText = {});

    static constexpr int kSize = 300;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *column_;
};
