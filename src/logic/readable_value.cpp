/*
 * Turns JSON values into short text for people to read, with no more decimals than are needed to
 * tell values apart. Arrays and objects are walked recursively down to single numbers, which are
 * rounded and trimmed in one place. Array elements, and the two sides of a comparison, gain
 * decimals step by step until they read differently or the upper bound is reached.
 */
#include "readable_value.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

QString ReadableValue::number(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    decimals = qBound(0, decimals, kMaxDecimals);
    const double magnitude = std::fabs(value);
    if (magnitude > 0 && magnitude < std::pow(10.0, -decimals) / 2) {
        // Rounded to `decimals` it would read 0: keep three significant digits.
        const int first = int(std::ceil(-std::log10(magnitude)));
        // For 0.00123 at 2 decimals, `first` is 3, so 5 decimals are used, if kMaxDecimals allows,
        // and all three digits show.
        decimals = qMin(kMaxDecimals, first + 2);
    }
    QString text = QString::number(value, 'f', decimals);
    // Only a fraction is trimmed: 2.50 becomes 2.5 and 3.00 becomes 3, while a whole 100 keeps its
    // zeros.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A negative zero, or a negative value too small even for kMaxDecimals, would otherwise keep
    // its sign.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

int ReadableValue::apartWithin(const JsonArray &elements, int decimals)
{
    QList<double> numbers;
    for (const JsonValue &element : elements)
        if (element.type() == JsonValue::Type::Double)
            numbers << element.toDouble();
    // Rounding keeps the order, so only neighbours in order can come to read the same.
    std::sort(numbers.begin(), numbers.end());
    // Equal numbers can never read differently; left in, they would push the result to
    // kMaxDecimals.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (; decimals < kMaxDecimals; ++decimals) {
        bool apart = true;
        for (qsizetype i = 1; apart && i < numbers.size(); ++i)
            apart = number(numbers[i - 1], decimals) != number(numbers[i], decimals);
        if (apart)
            break;
    }
    return decimals;
}

QString ReadableValue::text(const JsonValue &value, int decimals)
{
    switch (value.type()) {
    case JsonValue::Type::Double:
        return number(value.toDouble(), decimals);
    case JsonValue::Type::Array: {
        const JsonArray elements = value.toArray();
        // The raised count is also passed down to nested arrays, which may raise it further for
        // themselves.
        decimals = apartWithin(elements, decimals);
        QStringList parts;
        for (const JsonValue &element : elements)
            parts << text(element, decimals);
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case JsonValue::Type::Object: {
        QStringList parts;
        for (const auto &[key, member] : value.toObject())
            parts << key + QLatin1String(": ") + text(member, decimals);
        return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    default:
        return value.plainText();
    }
}

std::pair<QString, QString> ReadableValue::apart(const JsonValue &first, const JsonValue &second)
{
    const bool differ = first.plainText() != second.plainText();
    for (int decimals = kDecimals; decimals <= kMaxDecimals; ++decimals) {
        std::pair<QString, QString> texts{text(first, decimals), text(second, decimals)};
        if (!differ || texts.first != texts.second)
            return texts;
    }
    // Even kMaxDecimals did not separate them, so the unrounded texts show the difference.
    return {first.plainText(), second.plainText()};
}
