// The program's icons, drawn in one colour at any size.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace Icons {

// The icon `name` (a file of resources/icons without ".svg") in `colour`, `size` pixels
// square, for the screen's pixel ratio. An unknown name gives an empty pixmap.
QPixmap pixmap(const QString &name, const QColor &colour, int size, qreal pixelRatio = 1.0);

// The same as a QIcon for buttons.
QIcon icon(const QString &name, const QColor &colour);

} // namespace Icons
