// The line under a form that says how its last request went: what went wrong in the theme's
// error colour, or good news in plain text. Hidden while there is nothing to say.
#pragma once

#include <QLabel>

class FormMessage : public QLabel {
    Q_OBJECT
public:
    explicit FormMessage(int width, QWidget *parent = nullptr);

    void showError(const QString &text);
    void showInfo(const QString &text);
    void clear();
    // Whether the text shown says that something went wrong.
    bool isError() const { return error_; }

private:
    void showText(const QString &text, const QColor &colour);

    bool error_ = false;
};
