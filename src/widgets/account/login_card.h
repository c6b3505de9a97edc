// The card of the login and create-account forms: 300 by 300, a heading, then fields and
// buttons one below the other with even spacing.
#pragma once

#include <QFrame>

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

    // While a request is out: `button` is disabled and says `busyText`; afterwards it is
    // enabled with its own text again.
    static void setBusy(QPushButton *button, bool busy, const QString &busyText = {});

    static constexpr int kSize = 300;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *column_;
};
