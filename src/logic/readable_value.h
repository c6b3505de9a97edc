// Values of a setup file as a driver reads them: numbers with a fraction rounded to a few
// decimals (whole numbers stay whole), lists and objects written as in their plain text
// form with their numbers rounded the same way. The whole value stays available for a
// tooltip.
#pragma once

#include "general/json_value.h"

#include <QString>
#include <utility>

class ReadableValue {
public:
    // Decimals kept when nothing asks for more.
    static constexpr int kDecimals = 3;
    // More than this and a double shows all its digits anyway.
    static constexpr int kMaxDecimals = 17;

    // `value` rounded to `decimals` places without trailing zeros: 2.60436 -> "2.604",
    // 3.10 -> "3.1", -0.0001 -> "-0.0001". A value other than 0 that would read as 0 keeps
    // its first three significant digits instead.
    static QString number(double value, int decimals = kDecimals);
    // The plain text form of `value` with its numbers rounded as number() does. The numbers
    // of one list keep as many more decimals as it takes for different ones to read
    // differently: [-4.13387, -4.13368] reads "[-4.1339, -4.1337]".
    static QString text(const JsonValue &value, int decimals = kDecimals);
    // Both values' texts with the fewest decimals (kDecimals at least) that tell them apart
    // when their plain text forms differ: 1.2341 and 1.2344 read "1.2341" and "1.2344".
    static std::pair<QString, QString> apart(const JsonValue &first, const JsonValue &second);

private:
    // The fewest decimals, `decimals` at least, at which the different numbers among
    // `elements` read differently.
    static int apartWithin(const JsonArray &elements, int decimals);
};
