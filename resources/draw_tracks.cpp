// Draws the track images that ship with the program, one per track folder name of the
// game, and the Qt resource file that lists them as "tracks/<track>.png".
// usage: tuneshelf-draw-tracks OUTPUT_FOLDER
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QtMath>
#include <cstdio>

namespace {

// The track folder names as the game writes them; the case matters to the name match.
const char *const kTracks[] = {
    "Barcelona",   "brands_hatch",   "cota",         "donington",       "Hungaroring",
    "Imola",       "indianapolis",   "Kyalami",      "Laguna_Seca",     "misano",
    "monza",       "mount_panorama", "nurburgring",  "nurburgring_24h", "oulton_park",
    "Paul_Ricard", "red_bull_ring",  "Silverstone",  "snetterton",      "Spa",
    "Suzuka",      "Valencia",       "watkins_glen", "Zandvoort",       "Zolder",
};

constexpr int kWidth = 280;
constexpr int kHeight = 160;

// A small deterministic generator, so that every build draws the same pictures.
class Random {
public:
    // Folds each byte of the seed into the state by an exclusive or and a multiplication that
    // wraps at 64 bits, so equal names give equal sequences on every platform.
    explicit Random(const QByteArray &seed)
    {
        for (const char c : seed)
            state_ = (state_ ^ quint8(c)) * 1099511628211ull;
    }
    // Shifts and exclusive-ors scramble the state, and its last six decimal digits become the
    // result: a multiple of 0.000001 from 0 up to 0.999999, never 1.
    double next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return double(state_ % 1000000) / 1000000.0;
    }

private:
    quint64 state_ = 1469598103934665603ull;
};

// A closed, smooth circuit outline: points around an ellipse at random radii, joined by
// Catmull-Rom curves.
QPainterPath circuit(Random &random, const QRectF &box)
{
    // The product is below 6 and is cut to a whole number, so there are 9 to 14 points.
    const int count = 9 + int(random.next() * 6);
    QList<QPointF> points;
    for (int i = 0; i < count; ++i) {
        // Each point moves ahead by less than half a step, so the angles keep rising and
        // neighbours never swap places. With 10 points the steps are 36 degrees and point 1 lies
        // between 36 and 54.
        const double angle = 2 * M_PI * (i + random.next() * 0.5) / count;
        const double radius = 0.55 + random.next() * 0.45;
        points << QPointF(box.center().x() + std::cos(angle) * radius * box.width() / 2,
                          box.center().y() + std::sin(angle) * radius * box.height() / 2);
    }
    QPainterPath path(points[0]);
    // The indices wrap around, so for i = 0 the point before is the last one, and the last curve
    // ends at points[0], which closes the outline.
    for (int i = 0; i < count; ++i) {
        const QPointF p0 = points[(i - 1 + count) % count];
        const QPointF p1 = points[i];
        const QPointF p2 = points[(i + 1) % count];
        const QPointF p3 = points[(i + 2) % count];
        // The tangent at a point is half the distance between its neighbours, and a Bezier control
        // point lies a third of the tangent away, hence the division by 6.
        path.cubicTo(p1 + (p2 - p0) / 6, p2 - (p3 - p1) / 6, p2);
    }
    return path;
}

// Everything random comes from one generator seeded with the track's name: the hue takes the first
// number, the circuit the following ones. Another draw in between, or a changed order, alters
// every picture.
QImage draw(const QString &track)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    Random random(track.toUtf8());
    const QColor hue = QColor::fromHsvF(random.next(), 0.55, 0.85);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, kHeight);
    background.setColorAt(0, QColor(38, 40, 46));
    background.setColorAt(1, QColor(22, 23, 27));
    p.fillRect(image.rect(), background);

    // The box is 232 by 102 pixels and ends at y = 116, which leaves the strip from y = 124 for
    // the title.
    const QPainterPath path = circuit(random, QRectF(24, 14, kWidth - 48, kHeight - 58));
    // Three strokes over the same path, from the bottom up: a shifted translucent shadow, the grey
    // road, and a thin line in the track's hue. Their order decides what stays visible.
    p.setPen(QPen(QColor(0, 0, 0, 140), 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path.translated(2, 3));
    p.setPen(QPen(QColor(70, 72, 80), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(hue, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    // The start-finish line.
    const QPointF start = path.pointAtPercent(0);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(start, 4, 4);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(17);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(235, 235, 240));
    const QString title = QString(track).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
    p.drawText(QRect(8, kHeight - 36, kWidth - 16, 28), Qt::AlignCenter, title);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin when constructed;
    // with this one no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after QGuiApplication has taken its own options out of argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tuneshelf-draw-tracks OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out + QStringLiteral("/tracks")))
        return 1;

    QString qrc = QStringLiteral("<RCC>\n  <qresource prefix=\"/\">\n");
    for (const char *name : kTracks) {
        const QString track = QString::fromLatin1(name);
        const QString file = QStringLiteral("tracks/%1.png").arg(track);
        if (!draw(track).save(out + QStringLiteral("/") + file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        qrc += QStringLiteral("    <file>%1</file>\n").arg(file);
    }
    // Reached only once all images are saved, so a failed run writes no new list.
    qrc += QStringLiteral("  </qresource>\n</RCC>\n");
    QFile f(out + QStringLiteral("/tracks.qrc"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(qrc.toUtf8()) < 0)
        return 1;
    return 0;
}
