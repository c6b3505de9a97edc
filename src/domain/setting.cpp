/*
 * Converts between a setting's stored value and the one callers read; on/off input other than 0 or
 * 1 leaves the old value.
 */
#include "setting.h"

QVariant Setting::getValue() const
{
    if (type == SettingType::onOff)
        return QVariant(value.typeId() == QMetaType::Int && value.toInt() == 1);
    return value;
}

void Setting::setValue(const QVariant &v)
{
    if (type != SettingType::onOff) {
        value = v.toString();
        return;
    }
    bool ok = false;
    const int number = v.toString().toInt(&ok);
    if (ok && number >= 0 && number <= 1)
        value = number;
}
