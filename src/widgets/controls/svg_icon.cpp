/*
 * Reads a small part of SVG and paints it with QPainter. render() first has parse() turn the XML
 * into a viewBox and a list of shapes, each a path with its finished style, and paints once the
 * whole text was understood. parse() keeps a stack of styles for nested groups and hands path data
 * to parsePath(), which reads it through a NumberReader and leaves arcs to arcTo(). A refusal
 * travels up as a text that says why; an empty text means success.
 */
#include "svg_icon.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QXmlStreamReader>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// What a shape is drawn with; children of <g> start from their group's.
struct Style {
    // No value means that the inside isn't painted. Without a fill attribute it is black, as SVG
    // has it, while the stroke starts with none.
    std::optional<QColor> fill = QColor(Qt::black);
    Qt::FillRule fillRule = Qt::WindingFill;
    std::optional<QColor> stroke;
    qreal strokeWidth = 1;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    qreal opacity = 1;
};

struct Shape {
    QPainterPath path;
    Style style;
};

// Reads the numbers and flags of path data and of number lists (viewBox).
class NumberReader {
public:
    explicit NumberReader(QStringView text) : text_(text) {}

    void skipSeparators()
    {
        while (pos_ < text_.size() && (text_[pos_].isSpace() || text_[pos_] == QLatin1Char(',')))
            ++pos_;
    }
    bool atEnd()
    {
        skipSeparators();
        return pos_ >= text_.size();
    }
    QChar peek() const { return pos_ < text_.size() ? text_[pos_] : QChar(); }
    void advance() { ++pos_; }
    qsizetype position() const { return pos_; }

    // A number as SVG writes them: "-.5", "1e-3", and "1.5.5" is 1.5 then .5.
    std::optional<qreal> number()
    {
        skipSeparators();
        const qsizetype start = pos_;
        auto digits = [&] {
            const qsizetype from = pos_;
            while (pos_ < text_.size() && text_[pos_].isDigit())
                ++pos_;
            return pos_ > from;
        };
        if (pos_ < text_.size() &&
            (text_[pos_] == QLatin1Char('-') || text_[pos_] == QLatin1Char('+')))
            ++pos_;
        bool any = digits();
        if (pos_ < text_.size() && text_[pos_] == QLatin1Char('.')) {
            ++pos_;
            // digits() stands first because it has to run even when digits came before the point:
            // in "1.5" it reads the 5. "5." and ".5" both pass, a lone "." doesn't.
            any = digits() || any;
        }
        if (!any) {
            // A failed read puts the position back to where the number should start, so another
            // read from there fails too. The viewBox check in parse() relies on this.
            pos_ = start;
            return std::nullopt;
        }
        if (pos_ < text_.size() &&
            (text_[pos_] == QLatin1Char('e') || text_[pos_] == QLatin1Char('E'))) {
            const qsizetype mark = pos_++;
            if (pos_ < text_.size() &&
                (text_[pos_] == QLatin1Char('-') || text_[pos_] == QLatin1Char('+')))
                ++pos_;
            // An "e" with no digits after it is no exponent: "2em" gives 2 and leaves the position
            // at the "e".
            if (!digits())
                pos_ = mark;
        }
        bool ok = false;
        const qreal value = text_.mid(start, pos_ - start).toDouble(&ok);
        // A number too large for a double, such as "1e999", is refused here, so no infinity gets
        // into the geometry.
        if (!ok || !std::isfinite(value)) {
            pos_ = start;
            return std::nullopt;
        }
        return value;
    }

    // An arc's flag: one "0" or "1", which may stand right before the next number ("011").
    std::optional<bool> flag()
    {
        skipSeparators();
        if (pos_ < text_.size() &&
            (text_[pos_] == QLatin1Char('0') || text_[pos_] == QLatin1Char('1')))
            return text_[pos_++] == QLatin1Char('1');
        return std::nullopt;
    }

private:
    // A view, not a copy: the text has to outlive the reader.
    QStringView text_;
    qsizetype pos_ = 0;
};

// The elliptical arc from `from` to `to`, as cubic curves (the endpoint-to-centre conversion
// that SVG defines for arcs).
void arcTo(QPainterPath &path, QPointF from, qreal rx, qreal ry, qreal angleDegrees, bool large,
           bool sweep, QPointF to)
{
    // The path has to stand at `from` already, since the curves start at its current position.
    // Equal end points draw nothing, and a zero radius gives a straight line.
    if (from == to)
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        path.lineTo(to);
        return;
    }
    const qreal phi = angleDegrees * std::numbers::pi / 180;
    const qreal c = std::cos(phi);
    const qreal s = std::sin(phi);
    const qreal dx = (from.x() - to.x()) / 2;
    const qreal dy = (from.y() - to.y()) / 2;
    // Half the way between the points, turned into the axes of the ellipse, so that the steps up
    // to the centre can ignore its rotation.
    const qreal x1 = c * dx + s * dy;
    const qreal y1 = -s * dx + c * dy;
    // Radii too small to join the points grow until they just do.
    const qreal lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // With both radii 1 and points 4 apart on the x axis, lambda is 4 and the radii double to 2,
    // half the distance.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const qreal num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const qreal den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Once the radii have grown, num is zero but for rounding and can come out just below it; the
    // max keeps the root from becoming NaN.
    qreal coef = den == 0 ? 0 : std::sqrt(std::max<qreal>(0, num / den));
    // Two such ellipses pass through both points, and the sign picks the centre. With radius 1
    // from (1,0) to (0,1) and only `sweep` set, coef stays 1 and the centre is (0,0); with neither
    // flag set it is -1 and the centre is (1,1).
    if (large == sweep)
        coef = -coef;
    const qreal cxp = coef * rx * y1 / ry;
    const qreal cyp = -coef * ry * x1 / rx;
    const qreal cx = c * cxp - s * cyp + (from.x() + to.x()) / 2;
    const qreal cy = s * cxp + c * cyp + (from.y() + to.y()) / 2;

    const qreal ux = (x1 - cxp) / rx;
    const qreal uy = (y1 - cyp) / ry;
    const qreal vx = (-x1 - cxp) / rx;
    const qreal vy = (-y1 - cyp) / ry;
    const qreal theta = std::atan2(uy, ux);
    // The signed angle from start to end, within 180 degrees either way, from the cross and dot
    // products. The flag then settles the direction: with `sweep` set, -90 degrees become 270.
    qreal delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (!sweep && delta > 0)
        delta -= 2 * std::numbers::pi;
    else if (sweep && delta < 0)
        delta += 2 * std::numbers::pi;

    auto onEllipse = [&](qreal x, qreal y) {
        return QPointF(cx + c * rx * x - s * ry * y, cy + s * rx * x + c * ry * y);
    };
    // A curve covers at most a quarter turn, which keeps it close to the ellipse: 270 degrees take
    // three. The 1e-9 keeps a quarter turn that rounding made slightly too large from being split
    // in two.
    const int pieces = std::max(1, int(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
    const qreal step = delta / pieces;
    // How far the control points lie along the tangents, about 0.552 for a quarter turn. It takes
    // the sign of `step`, so the same formula serves both directions.
    const qreal t = 4.0 / 3.0 * std::tan(step / 4);
    qreal a = theta;
    for (int i = 0; i < pieces; ++i) {
        const qreal b = a + step;
        const qreal ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        // The last curve ends at `to` itself and not at the computed point, so rounding leaves no
        // gap before the next segment.
        path.cubicTo(onEllipse(ca - t * sa, sa + t * ca), onEllipse(cb + t * sb, sb - t * cb),
                     i == pieces - 1 ? to : onEllipse(cb, sb));
        a = b;
    }
}

// The path data `d` into `path`; an empty text when whole, else what is wrong.
QString parsePath(QStringView d, QPainterPath &path)
{
    NumberReader in(d);
    QChar command;
    QChar previous; // the last command drawn, for the reflected controls of S and T
    QPointF current, subpathStart, lastControl;
    auto fail = [&](const char *what) {
        return QStringLiteral("path data %1 at %2").arg(QLatin1String(what)).arg(in.position());
    };
    while (!in.atEnd()) {
        // A command holds until the next letter: "L1 1 2 2" draws two lines. Each round reads
        // something or fails, so the loop comes to an end.
        if (in.peek().isLetter()) {
            command = in.peek();
            in.advance();
        } else if (command.isNull()) {
            return fail("without a command");
        }
        const bool relative = command.isLower();
        // A lower-case command counts from where its segment starts: at (10,10), "l5 0" ends at
        // (15,10). The points of one curve share this origin, because `current` moves only when
        // the segment is complete.
        const QPointF origin = relative ? current : QPointF();
        auto point = [&]() -> std::optional<QPointF> {
            const auto x = in.number();
            const auto y = x ? in.number() : std::nullopt;
            if (!y)
                return std::nullopt;
            return origin + QPointF(*x, *y);
        };
        const QChar kind = command.toUpper();
        switch (kind.unicode()) {
        case 'M': {
            const auto p = point();
            if (!p)
                return fail("with a move that has no point");
            path.moveTo(*p);
            // The start is kept because a close goes back to it.
            current = subpathStart = *p;
            // Further pairs after a move are lines.
            command = relative ? QLatin1Char('l') : QLatin1Char('L');
            break;
        }
        case 'L': {
            const auto p = point();
            if (!p)
                return fail("with a line that has no point");
            path.lineTo(*p);
            current = *p;
            break;
        }
        case 'H':
        case 'V': {
            const auto v = in.number();
            if (!v)
                return fail("with a line that has no length");
            QPointF p = current;
            if (kind == QLatin1Char('H'))
                p.setX(relative ? current.x() + *v : *v);
            else
                p.setY(relative ? current.y() + *v : *v);
            path.lineTo(p);
            current = p;
            break;
        }
        case 'C':
        case 'S': {
            QPointF first;
            if (kind == QLatin1Char('C')) {
                const auto c1 = point();
                if (!c1)
                    return fail("with a curve that has no points");
                first = *c1;
            } else {
                const bool follows = previous == QLatin1Char('C') || previous == QLatin1Char('S');
                // Mirrors the last control point at the current point, so the curves join
                // smoothly: with (8,3) before (10,0) the new one is (12,-3).
                first = follows ? 2 * current - lastControl : current;
            }
            const auto c2 = point();
            const auto end = c2 ? point() : std::nullopt;
            if (!end)
                return fail("with a curve that has too few points");
            path.cubicTo(first, *c2, *end);
            lastControl = *c2;
            current = *end;
            break;
        }
        case 'Q':
        case 'T': {
            QPointF control;
            if (kind == QLatin1Char('Q')) {
                const auto c1 = point();
                if (!c1)
                    return fail("with a curve that has no points");
                control = *c1;
            } else {
                // lastControl serves cubic and quadratic curves alike, so the command before
                // decides whether it may be mirrored here. After a cubic curve the control is the
                // current point.
                const bool follows = previous == QLatin1Char('Q') || previous == QLatin1Char('T');
                control = follows ? 2 * current - lastControl : current;
            }
            const auto end = point();
            if (!end)
                return fail("with a curve that has too few points");
            path.quadTo(control, *end);
            // A mirrored control is kept as well, so a chain of T commands goes on mirroring.
            lastControl = control;
            current = *end;
            break;
        }
        case 'A': {
            // Each value is read only when the one before it was there, so `end` alone tells
            // whether the arc is complete.
            const auto rx = in.number();
            const auto ry = rx ? in.number() : std::nullopt;
            const auto angle = ry ? in.number() : std::nullopt;
            const auto large = angle ? in.flag() : std::nullopt;
            const auto sweep = large ? in.flag() : std::nullopt;
            const auto end = sweep ? point() : std::nullopt;
            if (!end)
                return fail("with an arc that has too few values");
            arcTo(path, current, *rx, *ry, *angle, *large, *sweep, *end);
            current = *end;
            break;
        }
        case 'Z':
            path.closeSubpath();
            current = subpathStart;
            // Set here because the `continue` below skips the assignment after the switch.
            previous = kind;
            // Numbers after a close are an error: the next item must be a command.
            if (!in.atEnd() && !in.peek().isLetter())
                return fail("with numbers after a close");
            continue;
        default:
            return fail("with an unknown command");
        }
        previous = kind;
    }
    return {};
}

std::optional<QColor> paint(QStringView value, bool *ok)
{
    // Leaves *ok as it was, so the caller has to start with true for "none" to pass.
    if (value == QLatin1String("none"))
        return std::nullopt;
    const QColor colour = QColor::fromString(value);
    *ok = colour.isValid();
    return colour;
}

// Applies one attribute of an element to `style` or `shape`'s geometry values; false when the
// attribute is not understood.
bool applyStyle(QStringView name, QStringView value, Style &style)
{
    bool ok = true;
    if (name == QLatin1String("fill")) {
        style.fill = paint(value, &ok);
    } else if (name == QLatin1String("stroke")) {
        style.stroke = paint(value, &ok);
    } else if (name == QLatin1String("stroke-width")) {
        style.strokeWidth = value.toDouble(&ok);
        ok = ok && style.strokeWidth >= 0;
    } else if (name == QLatin1String("fill-rule")) {
        ok = value == QLatin1String("nonzero") || value == QLatin1String("evenodd");
        style.fillRule = value == QLatin1String("evenodd") ? Qt::OddEvenFill : Qt::WindingFill;
    } else if (name == QLatin1String("stroke-linecap")) {
        if (value == QLatin1String("butt"))
            style.cap = Qt::FlatCap;
        else if (value == QLatin1String("round"))
            style.cap = Qt::RoundCap;
        else if (value == QLatin1String("square"))
            style.cap = Qt::SquareCap;
        else
            ok = false;
    } else if (name == QLatin1String("stroke-linejoin")) {
        if (value == QLatin1String("miter"))
            style.join = Qt::SvgMiterJoin;
        else if (value == QLatin1String("round"))
            style.join = Qt::RoundJoin;
        else if (value == QLatin1String("bevel"))
            style.join = Qt::BevelJoin;
        else
            ok = false;
    } else if (name == QLatin1String("opacity")) {
        // Multiplies instead of replacing, as `style` starts as a copy of the group's: 0.5 inside
        // 0.5 gives 0.25.
        style.opacity *= std::clamp(value.toDouble(&ok), 0.0, 1.0);
    } else {
        ok = false;
    }
    return ok;
}

// The geometry attributes of a shape element, by name.
struct Geometry {
    // names[i] belongs to values[i], so the two lists have to grow together.
    QStringList names;
    QList<qreal> values;
    qreal get(const char *name, qreal otherwise = 0) const
    {
        const qsizetype at = names.indexOf(QLatin1String(name));
        return at < 0 ? otherwise : values[at];
    }
};

// With a problem set, the list of shapes is empty.
struct Parsed {
    QRectF viewBox;
    QList<Shape> shapes;
    QString problem;
};

// An element or attribute that isn't known ends the reading with a refusal, so a file is drawn as
// understood or not at all. Text between elements is skipped.
Parsed parse(const QByteArray &svg)
{
    Parsed out;
    QXmlStreamReader xml(svg);
    QList<Style> styles;
    auto refuse = [&](const QString &why) {
        out.problem = why;
        out.shapes.clear();
        return out;
    };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // The reader reports an end for self-closing elements too, so each end takes off the one
        // style that its start pushed.
        if (token == QXmlStreamReader::EndElement) {
            if (!styles.isEmpty())
                styles.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = xml.name();
        // A copy, so what an element sets reaches its children but not its siblings.
        Style style = styles.isEmpty() ? Style{} : styles.last();
        // The stack is empty only before the root, so this refuses a different root as well as an
        // svg element inside another.
        if (styles.isEmpty() != (element == QLatin1String("svg")))
            return refuse(QStringLiteral("<%1> where <svg> must be the root").arg(element));

        QString pathData;
        Geometry geometry;
        for (const QXmlStreamAttribute &attribute : xml.attributes()) {
            const QStringView name = attribute.qualifiedName();
            const QStringView value = attribute.value();
            if (name == QLatin1String("xmlns") || name == QLatin1String("version") ||
                name == QLatin1String("id"))
                continue;
            if (element == QLatin1String("svg") &&
                (name == QLatin1String("viewBox") || name == QLatin1String("width") ||
                 name == QLatin1String("height"))) {
                if (name == QLatin1String("viewBox")) {
                    NumberReader numbers(value);
                    const auto x = numbers.number(), y = numbers.number(), w = numbers.number(),
                               h = numbers.number();
                    // After a failed read the later ones fail too, so `h` stands for all four
                    // numbers.
                    if (!h || !numbers.atEnd() || *w <= 0 || *h <= 0)
                        return refuse(QStringLiteral("an unreadable viewBox"));
                    out.viewBox = QRectF(*x, *y, *w, *h);
                }
                // The root's width and height are accepted without effect; the size comes from the
                // caller's target.
                continue;
            }
            if (element == QLatin1String("path") && name == QLatin1String("d")) {
                pathData = value.toString();
                continue;
            }
            // The same name on another element, such as "r" on a rect, goes on to applyStyle() and
            // is refused there.
            const bool geometric =
                (element == QLatin1String("circle") &&
                 (name == QLatin1String("cx") || name == QLatin1String("cy") ||
                  name == QLatin1String("r"))) ||
                (element == QLatin1String("rect") &&
                 (name == QLatin1String("x") || name == QLatin1String("y") ||
                  name == QLatin1String("width") || name == QLatin1String("height") ||
                  name == QLatin1String("rx") || name == QLatin1String("ry")));
            if (geometric) {
                bool ok = false;
                const qreal v = value.toDouble(&ok);
                if (!ok)
                    return refuse(QStringLiteral("an unreadable %1 of <%2>").arg(name, element));
                geometry.names << name.toString();
                geometry.values << v;
                continue;
            }
            if (!applyStyle(name, value, style))
                return refuse(
                    QStringLiteral("the attribute %1=\"%2\" of <%3>").arg(name, value, element));
        }
        // Pushed for groups and shapes alike, before the branches below, so that the matching end
        // finds its entry.
        styles.append(style);

        QPainterPath path;
        if (element == QLatin1String("svg") || element == QLatin1String("g")) {
            continue;
        } else if (element == QLatin1String("path")) {
            const QString problem = parsePath(pathData, path);
            if (!problem.isEmpty())
                return refuse(problem);
        } else if (element == QLatin1String("circle")) {
            const qreal r = geometry.get("r");
            if (r < 0)
                return refuse(QStringLiteral("a circle with a negative radius"));
            path.addEllipse(QPointF(geometry.get("cx"), geometry.get("cy")), r, r);
        } else if (element == QLatin1String("rect")) {
            const QRectF rect(geometry.get("x"), geometry.get("y"), geometry.get("width"),
                              geometry.get("height"));
            if (rect.width() < 0 || rect.height() < 0)
                return refuse(QStringLiteral("a rectangle of negative size"));
            // One radius given stands for both.
            qreal rx = geometry.get("rx", geometry.get("ry"));
            qreal ry = geometry.get("ry", geometry.get("rx"));
            // No more than half the side: on a rectangle 10 wide, rx 8 becomes 5.
            rx = std::min(rx, rect.width() / 2);
            ry = std::min(ry, rect.height() / 2);
            if (rx > 0 && ry > 0)
                path.addRoundedRect(rect, rx, ry);
            else
                path.addRect(rect);
        } else {
            return refuse(QStringLiteral("the element <%1>").arg(element));
        }
        path.setFillRule(style.fillRule);
        // Kept in document order, which is the order of painting: later shapes cover earlier ones.
        out.shapes.append({path, style});
    }
    // A syntax error ends the loop just as the end of the text does, so it has to be asked for
    // here.
    if (xml.hasError())
        return refuse(QStringLiteral("not well-formed XML (%1)").arg(xml.errorString()));
    // A viewBox without area was refused above, so an empty one here means that none was given.
    if (out.viewBox.isEmpty())
        return refuse(QStringLiteral("no viewBox"));
    return out;
}

} // namespace

namespace SvgIcon {

QString render(const QByteArray &svg, QPainter &painter, const QRectF &target)
{
    // Parsed whole before the painter is touched, so a refused file leaves no half-drawn picture.
    const Parsed parsed = parse(svg);
    if (!parsed.problem.isEmpty())
        return parsed.problem;
    // The viewBox fits the target whole, centred (SVG's "xMidYMid meet").
    const QRectF box = parsed.viewBox;
    // The smaller ratio wins: a box of 24 by 24 in a target of 48 by 32 gets 32/24 and fills 32 by
    // 32.
    const qreal scale = std::min(target.width() / box.width(), target.height() / box.height());
    painter.save();
    // The three steps act on a point in reverse order: the box's centre goes to the origin, then
    // the scale applies, then the origin goes to the target's centre.
    painter.translate(target.center());
    painter.scale(scale, scale);
    painter.translate(-box.center());
    for (const Shape &shape : parsed.shapes) {
        // Replaces the value of the shape before, so it is set for each one.
        painter.setOpacity(shape.style.opacity);
        if (shape.style.fill)
            painter.fillPath(shape.path, *shape.style.fill);
        // The stroke comes after the fill and so lies on top of it. Width 0 is left out because Qt
        // would draw it as a hairline, where SVG draws nothing.
        if (shape.style.stroke && shape.style.strokeWidth > 0) {
            QPen pen(*shape.style.stroke, shape.style.strokeWidth, Qt::SolidLine, shape.style.cap,
                     shape.style.join);
            painter.strokePath(shape.path, pen);
        }
    }
    painter.restore();
    return {};
}

} // namespace SvgIcon
