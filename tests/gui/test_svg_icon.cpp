// The icons' own SVG drawing: the path grammar, what it refuses, and every icon of the
// program drawn as a full SVG engine draws it (where Qt SVG is there to compare with).
#include "widgets/controls/svg_icon.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <numbers>
#ifdef TUNESHELF_HAVE_QTSVG
#include <QSvgRenderer>
#endif

namespace {

QImage drawn(const QByteArray &svg, int side, QString *problem)
{
    // Starts fully transparent, so whatever alpha is found afterwards was put there by the icon.
    // An empty problem means that it was drawn.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    *problem = SvgIcon::render(svg, p, image.rect());
    return image;
}

// The share of the image that is covered, from the alpha of every pixel.
double coverage(const QImage &image)
{
    // Only alpha counts, not colour. A half covered edge pixel adds about 0.5, so the sum comes
    // close to the true area; the result lies between 0 for an empty image and 1 for a full one.
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y)) / 255.0;
    return sum / (image.width() * image.height());
}

// The view box of 10 x 10 makes areas easy to work out: one square unit is 0.01 of the image.
QByteArray square(const QByteArray &inside)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">" + inside + "</svg>";
}

} // namespace

class TestSvgIcon : public QObject {
    Q_OBJECT
private slots:
    void shapesCoverWhatTheyShould_data()
    {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<double>("covered");
        // A circle of radius 5 in the box of 100 square units: 25 pi / 100, about 0.785.
        const double circle = std::numbers::pi * 25 / 100;
        QTest::newRow("absolute square") << square("<path d=\"M0 0H10V10H0Z\"/>") << 1.0;
        // Further pairs after a move are lines, relative ones after "m". The minus sign also
        // separates: "10-10,0" is 10, then -10,0, so the path goes by (10,0) and (10,10) to
        // (0,10).
        QTest::newRow("relative lines after a move")
            << square("<path d=\"m0,0 10,0 0,10-10,0z\"/>") << 1.0;
        // "1e1" is 10, and ".0.0" is two numbers because a second point starts a new one. H then
        // runs twice, both times to x = 0.
        QTest::newRow("numbers run together") << square("<path d=\"M0 0h1e1v10H.0.0z\"/>") << 1.0;
        QTest::newRow("half by a diagonal") << square("<path d=\"M0 0L10 10H0z\"/>") << 0.5;
        QTest::newRow("circle element") << square("<circle cx=\"5\" cy=\"5\" r=\"5\"/>") << circle;
        // The second set of arc numbers has no letter and repeats the "a": the first arc goes from
        // (0,5) to (10,5), the second back.
        QTest::newRow("two arcs make a circle")
            << square("<path d=\"M0 5a5 5 0 1 0 10 0 5 5 0 1 0-10 0z\"/>") << circle;
        // Flags are a single digit each, so "1010 0" is flag 1, flag 0, then the point 10 0. Read
        // as an ordinary number it would be 1010.
        QTest::newRow("arc flags run together")
            << square("<path d=\"M0 5a5 5 0 1010 0 5 5 0 10-10 0z\"/>") << circle;
        // The end points are 10 apart, which radius 1 cannot span. Both radii are scaled up until
        // the arc just reaches, here to 5, which gives the same circle again.
        QTest::newRow("radii too small grow to reach")
            << square("<path d=\"M0 5A1 1 0 0 0 10 5A1 1 0 0 0 0 5z\"/>") << circle;
        // The inner square covers 25 of the 100 units, so 0.75 is left.
        QTest::newRow("even-odd hole")
            << square("<path fill-rule=\"evenodd\" d=\"M0 0h10v10H0zM2.5 2.5h5v5h-5z\"/>") << 0.75;
        // Both squares run the same way round, so the winding number inside the inner one is 2,
        // not zero, and it stays filled. This is also the rule when none is given.
        QTest::newRow("non-zero keeps the hole filled")
            << square("<path d=\"M0 0h10v10H0zM2.5 2.5h5v5h-5z\"/>") << 1.0;
        QTest::newRow("rect with group style")
            << square("<g fill=\"#123456\"><rect x=\"0\" y=\"0\" width=\"10\" height=\"5\"/></g>")
            << 0.5;
        QTest::newRow("nothing filled")
            << square("<path fill=\"none\" d=\"M0 0h10v10H0z\"/>") << 0.0;
        QTest::newRow("a stroke alone")
            << square("<path fill=\"none\" stroke=\"#000\" stroke-width=\"2\" d=\"M0 5H10\"/>")
            << 0.2;
    }
    void shapesCoverWhatTheyShould()
    {
        QFETCH(QByteArray, svg);
        QFETCH(double, covered);
        QString problem;
        const QImage image = drawn(svg, 100, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The tolerance takes up the rounding at anti-aliased edges, and is still small enough to
        // tell the circle's 0.785 from the 0.75 of the square with a hole.
        QVERIFY2(std::abs(coverage(image) - covered) < 0.02,
                 qPrintable(QStringLiteral("covers %1").arg(coverage(image))));
    }

    // S and T reflect the last control point; relative forms land where the absolute ones do.
    void shortFormsEqualTheWrittenOut_data()
    {
        QTest::addColumn<QByteArray>("shortForm");
        QTest::addColumn<QByteArray>("writtenOut");
        // The first curve ends at (5,5) with its last control point at (5,0). Reflected through
        // the end this gives (5,10), the first control point of the written-out second curve.
        QTest::newRow("S") << square("<path d=\"M0 10C0 0 5 0 5 5S10 10 10 0V10z\"/>")
                           << square("<path d=\"M0 10C0 0 5 0 5 5C5 10 10 10 10 0V10z\"/>");
        QTest::newRow("s") << square("<path d=\"m0 10c0-10 5-10 5-5s5 5 5-5v10z\"/>")
                           << square("<path d=\"M0 10C0 0 5 0 5 5C5 10 10 10 10 0V10z\"/>");
        // The control point (0,0) reflected through (5,0) gives (10,0).
        QTest::newRow("T") << square("<path d=\"M0 10Q0 0 5 0T10 10z\"/>")
                           << square("<path d=\"M0 10Q0 0 5 0Q10 0 10 10z\"/>");
        QTest::newRow("t") << square("<path d=\"m0 10q0-10 5-10t5 10z\"/>")
                           << square("<path d=\"M0 10Q0 0 5 0Q10 0 10 10z\"/>");
    }
    void shortFormsEqualTheWrittenOut()
    {
        QFETCH(QByteArray, shortForm);
        QFETCH(QByteArray, writtenOut);
        QString problem;
        const QImage a = drawn(shortForm, 60, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QImage b = drawn(writtenOut, 60, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Two empty images would be equal as well, so something must have been drawn before the
        // exact comparison means anything.
        QVERIFY(coverage(a) > 0.1);
        QCOMPARE(a, b);
    }

    // Most rows hold a complete square beside the part that is refused, so an icon drawn up to the
    // error would leave coverage behind and fail.
    void whatItCannotDrawIsRefusedAndNotDrawn_data()
    {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<QString>("says");
        QTest::newRow("text") << square("<text>A</text>") << QStringLiteral("<text>");
        QTest::newRow("a transform")
            << square("<path transform=\"rotate(45)\" d=\"M0 0h10v10H0z\"/>")
            << QStringLiteral("transform");
        QTest::newRow("css") << square("<path style=\"fill:red\" d=\"M0 0h10v10H0z\"/>")
                             << QStringLiteral("style");
        // The square before it is valid; only the last line, with an x and no y, is at fault.
        QTest::newRow("a line with one number")
            << square("<path d=\"M0 0h10v10H0zM0 0L5\"/>") << QStringLiteral("no point");
        QTest::newRow("numbers after a close")
            << square("<path d=\"M0 0h10v10H0z 5 5\"/>") << QStringLiteral("after a close");
        QTest::newRow("data without a command")
            << square("<path d=\"5 5 L0 0\"/>") << QStringLiteral("without a command");
        QTest::newRow("an unknown command")
            << square("<path d=\"M0 0h10v10H0zX\"/>") << QStringLiteral("unknown command");
        QTest::newRow("an unknown colour")
            << square("<path fill=\"sunset\" d=\"M0 0h10v10H0z\"/>") << QStringLiteral("sunset");
        QTest::newRow("no viewBox")
            << QByteArray("<svg><path d=\"M0 0h10v10H0z\"/></svg>") << QStringLiteral("viewBox");
        QTest::newRow("broken XML")
            << QByteArray("<svg viewBox=\"0 0 10 10\"><path d=\"M0 0\">") << QStringLiteral("XML");
        QTest::newRow("not an svg root")
            << QByteArray("<path d=\"M0 0h10v10H0z\"/>") << QStringLiteral("root");
    }
    void whatItCannotDrawIsRefusedAndNotDrawn()
    {
        QFETCH(QByteArray, svg);
        QFETCH(QString, says);
        QString problem;
        const QImage image = drawn(svg, 40, &problem);
        // The message has to name the cause, so a refusal for some other reason does not pass.
        QVERIFY2(problem.contains(says), qPrintable(problem));
        QCOMPARE(coverage(image), 0.0);
    }

    // Each icon against Qt SVG's drawing of the same file: the same pixels but for the
    // anti-aliased edges.
    void everyIconDrawsAsAFullEngineDrawsIt_data()
    {
        QTest::addColumn<QString>("file");
        const QDir icons(QStringLiteral(TUNESHELF_ICONS_DIR));
        const QStringList files = icons.entryList({QStringLiteral("*.svg")}, QDir::Files);
        // A wrong or empty folder would give no rows and so compare nothing; this makes it a
        // failure.
        QVERIFY(files.size() > 10);
        // The file name is the row's name, so a failure tells which icon it was.
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << icons.filePath(name);
    }
    void everyIconDrawsAsAFullEngineDrawsIt()
    {
        QFETCH(QString, file);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray svg = in.readAll();
        QString problem;
        const int side = 96;
        const QImage ours = drawn(svg, side, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // An icon that is accepted but leaves the image nearly empty fails here, even where there
        // is no Qt SVG.
        QVERIFY(coverage(ours) > 0.02);
#ifdef TUNESHELF_HAVE_QTSVG
        QImage theirs(side, side, QImage::Format_ARGB32_Premultiplied);
        theirs.fill(Qt::transparent);
        {
            // The inner block ends this painter before the pixels are read.
            QPainter p(&theirs);
            p.setRenderHint(QPainter::Antialiasing);
            QSvgRenderer renderer(svg);
            QVERIFY(renderer.isValid());
            renderer.render(&p);
        }
        // Only alpha is compared, not colour. A pixel counts when the two differ by more than 96
        // of 255, which leaves out small differences in edge smoothing.
        int differing = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (std::abs(qAlpha(ours.pixel(x, y)) - qAlpha(theirs.pixel(x, y))) > 96)
                    ++differing;
        // For a side of 96 the limit is 9216 / 200, in whole numbers 46, so at most 45 pixels may
        // differ.
        QVERIFY2(differing < side * side / 200,
                 qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
#else
        // Comes after the checks above, so such a build still shows that each icon is accepted and
        // leaves something visible before the row is marked as skipped.
        QSKIP("no Qt SVG in this build to compare with; the icon was drawn whole");
#endif
    }
};

QTEST_MAIN(TestSvgIcon)
#include "test_svg_icon.moc"
