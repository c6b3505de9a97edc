// The program's dark theme.
#pragma once

#include <QColor>

class QApplication;

namespace Theme {

inline const QColor kPage{0x1E, 0x1E, 0x1E};
inline const QColor kCard{0x2D, 0x2D, 0x2D};
inline const QColor kPrimary{0xF4, 0x43, 0x36}; // red
inline const QColor kText{Qt::white};

void apply(QApplication &app);

} // namespace Theme
