// The tile button: its two looks, the 200 ms change between them, label and icon alone,
// and taps with and without an action.
#include "gui_helpers.h"
#include "widgets/controls/switcher.h"
#include "widgets/frame/theme.h"
#include "widgets/setups/badge_row.h"

#include <QAnimationDriver>
#include <QImage>
#include <QTest>
#include <QVariantAnimation>
#include <limits>

namespace {

const QColor kRed = Theme::kPrimary;
const QColor kGreen = Theme::kGreen;
const QColor kGrey = Theme::kGrey;

QImage render(Switcher &s)
{
    s.resize(200, 60);
    return s.grab().toImage();
}

// The clock of every animation of the thread while it lives: time moves only by advance(),
// however busy the machine is.
class AnimationClock : public QAnimationDriver {
public:
    AnimationClock()
    {
        install();
        // An animation that outlasts the test keeps this clock running; the time Qt read
        // from the wall clock when it started is used up by a first step, before any
        // animation under test joins.
        keepRunning_.setDuration(std::numeric_limits<int>::max());
        keepRunning_.setStartValue(0.0);
        keepRunning_.setEndValue(1.0);
        keepRunning_.start();
        for (int i = 0; i < 10 && !isRunning(); ++i)
            QCoreApplication::processEvents();
        advanceAnimation();
    }
    ~AnimationClock() override
    {
        keepRunning_.stop();
        uninstall();
    }
    qint64 elapsed() const override { return now_; }
    // Lets animations started since the last step join, then moves the time on.
    void advance(qint64 ms)
    {
        QCoreApplication::processEvents();
        now_ += ms;
        advanceAnimation();
    }

private:
    qint64 now_ = 0;
    QVariantAnimation keepRunning_;
};

} // namespace

class TestSwitcher : public QObject {
    Q_OBJECT
private slots:
    void looks_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("unselectedColor"); // invalid: none given
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QColor>("shadow");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<QColor>("icon");
        QTest::newRow("selected") << true << kGrey << kGreen << kGreen << QPointF(0, 0) << 2.0
                                  << QPointF(0, 0) << kGreen;
        QTest::newRow("raised, own colour") << false << kGrey << kGrey << QColor(Qt::black)
                                            << QPointF(2, 2) << 3.0 << QPointF(-0.5, -0.5) << kGrey;
        QTest::newRow("raised, no own colour")
            << false << QColor() << kGreen << QColor(Qt::black) << QPointF(2, 2) << 3.0
            << QPointF(-0.5, -0.5) << kGreen;
    }
    void looks()
    {
        QFETCH(bool, selected);
        QFETCH(QColor, unselectedColor);
        Switcher::Params p{.text = QStringLiteral("INSTALLED"),
                           .selected = selected,
                           .icon = QStringLiteral("install_desktop"),
                           .color = kGreen};
        if (unselectedColor.isValid())
            p.unselectedColor = unselectedColor;
        Switcher s(p);
        const auto d = s.decoration();
        QTEST(d.border, "border");
        QTEST(d.shadow, "shadow");
        QTEST(d.shadowOffset, "offset");
        QTEST(d.shadowBlur, "blur");
        QTEST(s.tileShift(), "shift");
        QTEST(s.iconColor(), "icon");
        QVERIFY(!s.isAnimating());
    }

    void changeOfLookTakes200ms()
    {
        AnimationClock clock;
        QVERIFY(clock.isRunning());
        Switcher s({.text = QStringLiteral("SHARED"),
                    .selected = false,
                    .icon = QStringLiteral("share"),
                    .color = kGreen,
                    .unselectedColor = kGrey});
        s.show();
        s.setParams({.text = QStringLiteral("SHARED"),
                     .selected = true,
                     .icon = QStringLiteral("share"),
                     .color = kGreen,
                     .unselectedColor = kGrey});
        // The shift is not animated; the decoration is, and the icon cross-fades.
        QCOMPARE(s.tileShift(), QPointF(0, 0));
        QVERIFY(s.isAnimating());
        clock.advance(100);
        const auto halfway = s.decoration();
        QVERIFY(halfway.border != kGrey && halfway.border != kGreen);
        QVERIFY(halfway.shadowOffset.x() > 0 && halfway.shadowOffset.x() < 2);
        clock.advance(99);
        QVERIFY(s.isAnimating());
        QVERIFY(s.decoration() != Switcher::decorationFor(s.params()));
        clock.advance(1);
        QVERIFY(!s.isAnimating());
        QCOMPARE(s.decoration(), Switcher::decorationFor(s.params()));
        QCOMPARE(s.decoration().border, kGreen);
    }

    void sameStateDoesNotAnimate()
    {
        Switcher s({.text = QStringLiteral("A"), .selected = true, .color = kRed});
        s.setParams({.text = QStringLiteral("B"), .selected = true, .color = kRed});
        QVERIFY(!s.isAnimating());
        QCOMPARE(s.text(), QStringLiteral("B"));
    }

    void reusedTileTakesItsNewLookAtOnce()
    {
        // A list that gives a tile another row's state shows it without an animation.
        Switcher s({.text = QStringLiteral("LOCAL"),
                    .selected = false,
                    .icon = QStringLiteral("cloud_off"),
                    .color = kRed});
        s.show();
        s.setParams({.text = QStringLiteral("SAVED"),
                     .selected = true,
                     .icon = QStringLiteral("cloud"),
                     .color = kGreen},
                    false);
        QVERIFY(!s.isAnimating());
        QCOMPARE(s.decoration(), Switcher::decorationFor(s.params()));
        QCOMPARE(s.iconColor(), kGreen);
    }

    void labelAndIconAlone()
    {
        Switcher iconOnly({.text = QStringLiteral(""),
                           .selected = true,
                           .icon = QStringLiteral("download"),
                           .color = kGreen});
        QVERIFY(!iconOnly.hasLabel());
        QVERIFY(iconOnly.hasIcon());
        Switcher labelOnly({.text = QStringLiteral("Label"), .selected = true, .color = kGreen});
        QVERIFY(labelOnly.hasLabel());
        QVERIFY(!labelOnly.hasIcon());
        Switcher both({.text = QStringLiteral("Label"),
                       .selected = true,
                       .icon = QStringLiteral("download"),
                       .color = kGreen});

        // What is drawn: the icon alone sits in the middle; the label alone has no green
        // icon pixels; both together differ from either.
        const QImage i = render(iconOnly);
        const QImage l = render(labelOnly);
        const QImage b = render(both);
        const auto greenAt = [](const QImage &img, int x0, int x1) {
            int n = 0;
            for (int y = 15; y < 45; ++y)
                for (int x = x0; x < x1; ++x) {
                    const QColor c = img.pixelColor(x, y);
                    n += c.green() > 150 && c.red() < 120 && c.blue() < 120;
                }
            return n;
        };
        QVERIFY(greenAt(i, 85, 115) > 20);  // icon in the middle
        QCOMPARE(greenAt(l, 20, 180), 0);   // no icon at all
        QVERIFY(greenAt(b, 150, 185) > 20); // icon at the right end
        QVERIFY(l != b);
    }

    void tapRunsAction()
    {
        int taps = 0;
        Switcher s({.text = QStringLiteral("GO"),
                    .selected = false,
                    .onTap = [&] { ++taps; },
                    .color = kRed});
        s.resize(120, 50);
        s.show();
        gui::click(&s);
        QCOMPARE(taps, 1);
        QVERIFY(s.isRippling());
        // A tap never changes the tile's own state.
        QVERIFY(!s.isSelected());
        QTest::keyClick(&s, Qt::Key_Space);
        QCOMPARE(taps, 2);
    }

    void tapWithoutActionOnlyRipples()
    {
        AnimationClock clock;
        Switcher s({.text = QStringLiteral("SHARED BY"), .selected = true, .color = kGreen});
        s.resize(120, 50);
        s.show();
        const QImage before = s.grab().toImage();
        gui::click(&s);
        QVERIFY(s.isRippling());
        clock.advance(50);
        QVERIFY(s.grab().toImage() != before); // the ripple is drawn
        clock.advance(1000);
        QVERIFY(!s.isRippling());
        QCOMPARE(s.grab().toImage(), before);
        QVERIFY(s.isSelected());
    }

    void actionMayRedrawTheTile()
    {
        // The caller answers a tap by drawing the tile in its new state.
        Switcher *tile = nullptr;
        Switcher s({.text = QStringLiteral("NOT INSTALLED"),
                    .selected = false,
                    .onTap =
                        [&] {
                            tile->setParams({.text = QStringLiteral("INSTALLED"),
                                             .selected = true,
                                             .color = kGreen});
                        },
                    .color = kGreen});
        tile = &s;
        s.resize(160, 50);
        s.show();
        gui::click(&s);
        QCOMPARE(s.text(), QStringLiteral("INSTALLED"));
        QVERIFY(s.isSelected());
        QVERIFY(s.isAnimating());
    }

    // The tiles of a badge row keep one label size, and no label reaches a tile's border.
    void aRowOfTilesKeepsOneLabelSize()
    {
        BadgeRow row;
        row.resize(BadgeRow::kWidth, 72);
        using Slot = BadgeRow::Slot;
        row.setSlots(
            {Slot{Slot::Kind::Tile, {.text = QStringLiteral("LOCAL"), .color = Theme::kPrimary}},
             Slot{Slot::Kind::Tile,
                  {.text = QStringLiteral("UNAVAILABLE"),
                   .icon = QStringLiteral("cloud_off"),
                   .color = Qt::gray}},
             Slot{Slot::Kind::Tile,
                  {.text = QStringLiteral("NOBODY"),
                   .icon = QStringLiteral("share"),
                   .color = Qt::red}}},
            false);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const qreal scale = row.tile(0)->labelScale();
        QVERIFY(scale > 0);
        QVERIFY(row.tile(0)->fittingScale() > row.tile(1)->fittingScale()); // alone it would grow
        for (int i = 0; i < 3; ++i) {
            Switcher *tile = row.tile(i);
            QCOMPARE(tile->labelScale(), scale);
            const QRectF inner = QRectF(tile->rect())
                                     .adjusted(Switcher::kMargin + 2, Switcher::kMargin + 1,
                                               -Switcher::kMargin - 2, -Switcher::kMargin - 1);
            QVERIFY2(inner.contains(tile->labelRect()), qPrintable(tile->text()));
        }
        // A tile on its own fills its room.
        Switcher alone({.text = QStringLiteral("LOCAL"), .color = Theme::kPrimary});
        alone.resize(row.tile(0)->size());
        QCOMPARE(alone.labelScale(), alone.fittingScale());
    }
};

QTEST_MAIN(TestSwitcher)
#include "test_switcher.moc"
