// A short snack bar with one line of text: how a page tells that an action failed.
#pragma once

#include <QString>

class Navigator;
class QLabel;

namespace ShortMessage {

constexpr int kDuration = 3000;

// The bar's one line of text, for bars that add to it.
QLabel *label(const QString &text);

// Shows `text` at the bottom of `navigator`'s window; nothing when `navigator` is null.
void show(Navigator *navigator, const QString &text);

} // namespace ShortMessage
