// One persisted setting, its kind and its choices.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

enum class SettingType { string, selectable, onOff };

struct SelectOption {
    QString label;
    QString value;
    bool operator==(const SelectOption &) const = default;
};

class Setting {
public:
    QString key;
    QString title;
    QString description;
    SettingType type = SettingType::string;
    QList<SelectOption> options;
    QVariant value; // QString for string and selectable, int 0 or 1 for onOff

    // onOff: a bool (value is 1); the other kinds: the value unchanged.
    QVariant getValue() const;
    // onOff takes only whole numbers from 0 to 1; the other kinds take any text.
    void setValue(const QVariant &v);
};
