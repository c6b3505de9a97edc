// The program's dark theme: colours, text sizes and the palette of the whole program.
#pragma once

#include <QColor>
#include <QFont>

class QApplication;
class QPainter;
class QRectF;
class QWidget;

namespace Theme {

inline const QColor kPage{0x1E, 0x1E, 0x1E};    // pages, dialogs and the canvas
inline const QColor kCard{0x2D, 0x2D, 0x2D};    // cards, tiles and the top bars
inline const QColor kPrimary{0xF4, 0x43, 0x36}; // red
inline const QColor kText{Qt::white};
inline const QColor kGreen{0x4C, 0xAF, 0x50};
inline const QColor kError{0xCF, 0x66, 0x79}; // what went wrong, under a form
inline const QColor kGrey{0x9E, 0x9E, 0x9E};
inline const QColor kGrey800{0x42, 0x42, 0x42};
inline const QColor kGrey900{0x21, 0x21, 0x21};
// What a dark theme takes as its "primary colour" setting when none is given: the fill of
// the navigation tabs that are not the current page.
inline const QColor kDarkPrimarySetting = kGrey900;
inline const QColor kScrim{0, 0, 0, 138};               // behind modal dialogs
inline const QColor kSecondaryText{255, 255, 255, 179}; // lines under a title
inline const QColor kFocusRing{255, 255, 255, 220};     // around the control the keyboard is on

constexpr int kTextSize = 14; // the normal text size, in pixels
constexpr int kBarHeight = 56;
constexpr int kCardRadius = 15;
constexpr int kCardMargin = 10;

// A font of the normal family at `scale` times the normal text size.
QFont font(double scale = 1.0, QFont::Weight weight = QFont::Normal);

void apply(QApplication &app);

// Draws the soft shadow under a raised card of `shape` with corners of `radius`.
void paintElevation(QPainter &painter, const QRectF &shape, qreal radius);

// Draws a raised card inside `area`, inset by kCardMargin on every side: the shadow, then
// the rounded kCard fill with corners of kCardRadius. Turns on antialiasing on `painter`.
void paintCard(QPainter &painter, const QRectF &area);

// Gives a widget an opaque background in `colour` (pages, bars, dialogs).
void fillBackground(QWidget *widget, const QColor &colour);

} // namespace Theme
