// The program's tile button: a rounded tile with a label and an optional icon, drawn
// selected (flat, glowing in its colour) or not selected (raised, with a drop shadow).
// It never changes its own state: a tap runs onTap, and the caller sets the new look.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

class Switcher : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QString text;                // empty: no label
        bool selected = false;       // which look is drawn
        std::function<void()> onTap; // absent: a tap only shows the ripple
        QString icon;                // name of an icon; empty: no icon
        QColor color;                // the selected look, and the unselected one by default
        std::optional<QColor> unselectedColor; // border and icon of the unselected look
        // The tap's request is out: a turning ring stands in place of the icon and further
        // taps wait for the answer.
        bool busy = false;
        // Why the tile cannot be used now (its tooltip); empty: it can. Drawn faded, it
        // takes no taps.
        QString unavailable;
        // What a tap does, in a few words (the tooltip while the tile can be used).
        QString tip;
    };

    // What the tile's frame looks like; changes of it are animated.
    struct Decoration {
        QColor border;
        QColor shadow;
        QPointF shadowOffset;
        qreal shadowBlur = 0;
        bool operator==(const Decoration &) const = default;
    };

    explicit Switcher(Params params, QWidget *parent = nullptr);

    // Draws the tile with new parameters, animating the change of its look unless
    // `animate` is false (a list reusing the tile for another row).
    void setParams(Params params, bool animate = true);
    const Params &params() const { return params_; }
    QString text() const { return params_.text; }
    bool isSelected() const { return params_.selected; }
    bool isBusy() const { return params_.busy; }
    bool isAvailable() const { return params_.unavailable.isEmpty(); }
    // A tile that does something when tapped now; only those are stops of the Tab key.
    bool isActionable() const { return params_.onTap && isAvailable(); }

    // The look drawn now (in the middle of an animation: the blend), and the look the
    // tile settles on.
    Decoration decoration() const;
    static Decoration decorationFor(const Params &params);
    // The tile's shift: half a unit up and left when not selected, none when selected.
    QPointF tileShift() const;
    QColor iconColor() const;
    bool hasLabel() const { return !params_.text.isEmpty(); }
    bool hasIcon() const { return !params_.icon.isEmpty(); }
    bool isAnimating() const;
    bool isRippling() const { return ripple_.state() == QAbstractAnimation::Running; }

    // The label's size: the scale that fills the room the tile leaves it (with a gap to
    // the border), no larger than the shared scale of a row that keeps its labels alike.
    qreal fittingScale() const;
    qreal labelScale() const;
    QRectF labelRect() const;
    // A row of tiles passes the one scale its labels share (0: none).
    void setSharedScale(std::function<qreal()> shared) { sharedScale_ = std::move(shared); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kAnimationMs = 200;
    static constexpr int kMargin = 7;
    static constexpr int kRadius = 9;
    static constexpr int kPadding = 5;
    static constexpr int kIconSize = 24;
    static constexpr double kTextScale = 1.3;
    static constexpr int kLabelGap = 4;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void tap(QPointF at);
    void applyState();
    void paintBusy(QPainter &p, const QRectF &box) const;
    QRectF tileRect() const;
    QRectF labelRow() const;
    static void paintFrame(QPainter &p, const QRectF &tile, const Decoration &d);
    static QColor blend(const QColor &a, const QColor &b, qreal t);

    Params params_;
    // The look an animation starts from; it ends on decorationFor(params_).
    Decoration from_;
    QVariantAnimation decorationAnimation_;
    // The icon's cross-fade: the old state's icon fades out as the new one fades in.
    QString oldIcon_;
    QColor oldIconColor_;
    QVariantAnimation iconFade_;
    QVariantAnimation ripple_;
    QVariantAnimation spin_; // turns the busy ring
    QPointF rippleCentre_;
    bool pressed_ = false;
    bool keyboardFocus_ = false;
    std::function<qreal()> sharedScale_;
};
