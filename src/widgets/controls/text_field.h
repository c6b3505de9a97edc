// A one-line text field with its label above it; optionally obscured with "•".
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

class TextField : public QWidget {
    Q_OBJECT
public:
    explicit TextField(const QString &label, bool obscured = false, QWidget *parent = nullptr);

    QLineEdit *edit() const { return edit_; }
    QString label() const;
    QString text() const;

private:
    QLabel *label_;
    QLineEdit *edit_;
};
