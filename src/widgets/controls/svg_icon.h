// Draws the program's own icons (resources/icons): SVG files made of the few shapes that
// flat icons need, without a whole SVG engine.
//
// Understood: the root <svg> with its viewBox; <path>, <circle> and <rect> (with rx/ry) as
// its direct children, and <g> around them; the presentation attributes fill, fill-rule,
// stroke, stroke-width, stroke-linecap, stroke-linejoin and opacity; every path command
// (M L H V C S Q T A Z, absolute and relative). Anything else (a transform, a gradient, text,
// CSS) is refused rather than drawn wrong, so that an icon that needs more is found when it
// is added.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>

class QPainter;

namespace SvgIcon {

// Draws `svg` with its viewBox scaled to `target`. Returns an empty text when drawn, else what
// could not be drawn (nothing is painted then).
QString render(const QByteArray &svg, QPainter &painter, const QRectF &target);

} // namespace SvgIcon
