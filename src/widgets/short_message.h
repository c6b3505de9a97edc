// A short snack bar with one line of text: how a page tells that an action failed.
#pragma once

#include <QString>

class Navigator;

namespace ShortMessage {

constexpr int kDuration = 3000;

// Shows `text` at the bottom of `navigator`'s window; nothing when `navigator` is null.
void show(Navigator *navigator, const QString &text);

} // namespace ShortMessage
