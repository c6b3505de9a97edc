/*
 * Paints a list of uploaded logs and turns a press on a row's round button into a download
 * request. The model owns the log list and serves each row's texts by role; the delegate fetches
 * them while painting, and the view handles mouse and keyboard. Painting and hit testing both take
 * the button's place from buttonRectIn(), so the drawn circle and the pressable area stay
 * together. New logs replace the whole list through a model reset.
 */
#include "shared_log_list.h"

#include "widgets/controls/icons.h"
#include "widgets/frame/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kSideInset = 16;
constexpr int kIconSize = 24;
constexpr int kFiguresGap = 16;

// One row: the title, the stored name at 30 % opacity below it, and the filled download
// button at the right end.
class SharedLogDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height is the same for each row, which the view's uniform item sizes depend on.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), SharedLogList::kRowHeight);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        if (option.state & QStyle::State_MouseOver)
            p->fillRect(row, QColor(255, 255, 255, 10));
        const QRect button = SharedLogList::buttonRectIn(row);
        const int textRight = button.left() - kSideInset;
        // Keeps one inset free on both sides of the text. In a row 800 wide starting at 0 the
        // button begins at 744, so the text covers 16 to 727, 712 pixels in all.
        const QRect text(row.left() + kSideInset, row.top(), textRight - row.left() - kSideInset,
                         row.height());

        QFont titleFont = Theme::font(16.0 / Theme::kTextSize);
        p->setFont(titleFont);
        p->setPen(Theme::kText);
        const QFontMetrics titleMetrics(titleFont);
        // The title ends just above the row's middle and the subtitle starts just below it. In a
        // row 72 high the centre is 35: the title's last pixel line is 33, the subtitle's first
        // 37.
        const QRect titleRect(text.left(), text.center().y() - titleMetrics.height() - 1,
                              text.width(), titleMetrics.height());
        // The lap figures follow the title on its line; the title gives way first.
        const QString figures = index.data(SharedLogModel::FiguresRole).toString();
        const QFont figuresFont = Theme::font();
        const QFontMetrics figuresMetrics(figuresFont);
        // A pixel or two over the measured width: elidedText() cuts a text given its exact width.
        const int figuresWidth =
            figures.isEmpty()
                ? 0
                : qMin(figuresMetrics.horizontalAdvance(figures) + 2, titleRect.width() / 2);
        // The figures get at most half the line, and the title what is left after them and the
        // gap. On a line of 712, figures measuring 100 take 102 and leave 594; without figures the
        // title has all 712.
        const int titleRoom = titleRect.width() - (figuresWidth ? figuresWidth + kFiguresGap : 0);
        const QString title = titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                      Qt::ElideRight, titleRoom);
        p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
        if (figuresWidth) {
            // Starts at the end of the title as drawn, after eliding, so the figures stand right
            // beside a short title. The title never exceeds its room, so they still end inside the
            // line.
            const QRect figuresRect(titleRect.left() + titleMetrics.horizontalAdvance(title) +
                                        kFiguresGap,
                                    titleRect.top(), figuresWidth, titleRect.height());
            p->setFont(figuresFont);
            p->setPen(Theme::kGreen);
            p->drawText(figuresRect, Qt::AlignLeft | Qt::AlignVCenter,
                        figuresMetrics.elidedText(figures, Qt::ElideRight, figuresWidth));
            p->setPen(Theme::kText);
        }

        const QFont subtitleFont = Theme::font();
        p->setFont(subtitleFont);
        p->setOpacity(0.3);
        const QFontMetrics subtitleMetrics(subtitleFont);
        const QRect subtitleRect(text.left(), text.center().y() + 2, text.width(),
                                 subtitleMetrics.height());
        p->drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
                    subtitleMetrics.elidedText(index.data(SharedLogModel::SubtitleRole).toString(),
                                               Qt::ElideRight, subtitleRect.width()));
        // Opacity applies to whatever is painted next, so it must be back at full before the
        // button is drawn.
        p->setOpacity(1.0);

        p->setPen(Qt::NoPen);
        p->setBrush(Theme::kPrimary);
        p->drawEllipse(button);
        const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        const QPixmap icon =
            Icons::pixmap(QStringLiteral("download"), Theme::kText, kIconSize, ratio);
        // The centre of an even-sized rectangle is rounded down, hence the offset of 11 instead of
        // 12. A button from 744 to 783 has its centre at 763, which puts the icon at 752 to 775,
        // with 8 pixels free on each side.
        p->drawPixmap(button.center() - QPoint(kIconSize / 2 - 1, kIconSize / 2 - 1), icon);
        p->restore();
    }
};

} // namespace

void SharedLogModel::setLogs(MotecLogList logs)
{
    // The list may change only between these two calls; the reset makes views drop their old
    // indexes and read the rows again.
    beginResetModel();
    logs_ = std::move(logs);
    endResetModel();
}

int SharedLogModel::rowCount(const QModelIndex &parent) const
{
    // The rows of a flat list have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : int(logs_.size());
}

QVariant SharedLogModel::data(const QModelIndex &index, int role) const
{
    // A null entry keeps its row but yields no texts.
    if (!index.isValid() || index.row() >= logs_.size() || !logs_[index.row()])
        return {};
    const Motec_log &log = *logs_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return titleOf(log);
    case SubtitleRole:
    case Qt::ToolTipRole:
        return log.id;
    case FiguresRole:
        // An empty string tells the delegate to leave the figures out and give the title the whole
        // line.
        return log.laps ? log.laps->figuresText() : QString();
    default:
        return {};
    }
}

QString SharedLogModel::titleOf(const Motec_log &log)
{
    // "driver7~12:30" becomes "Uploaded by: DRIVER7; Uploaded 12:30". Without a "~" the time stays
    // empty, and anything after a second one is dropped. Both values go into one arg() call, so a
    // "%2" inside a user name is not replaced.
    const QString user = log.name.section(QLatin1Char('~'), 0, 0).toUpper();
    const QString time = log.name.section(QLatin1Char('~'), 1, 1);
    return QStringLiteral("Uploaded by: %1; Uploaded %2").arg(user, time);
}

SharedLogList::SharedLogList(QWidget *parent) : QListView(parent), model_(new SharedLogModel(this))
{
    setModel(model_);
    setItemDelegate(new SharedLogDelegate(this));
    setUniformItemSizes(true);
    // Rows can't be selected, but the current index still exists and is what keyPressEvent() acts
    // on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // over a download button.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
}

void SharedLogList::setLogs(MotecLogList logs)
{
    // The remembered row belongs to the old list. Kept, a release after the change could request
    // another log that now stands in that row.
    pressedRow_ = -1;
    model_->setLogs(std::move(logs));
}

QRect SharedLogList::buttonRectIn(const QRect &rowRect)
{
    // QRect::right() is the last pixel inside, hence the + 1. A row from 0 to 799 gives a button
    // from 744 to 783 and 16 free pixels beside it.
    return QRect(rowRect.right() - kSideInset - kButtonSize + 1,
                 rowRect.center().y() - kButtonSize / 2, kButtonSize, kButtonSize);
}

QRect SharedLogList::downloadButtonRect(int row) const
{
    const QRect rowRect = visualRect(model_->index(row, 0));
    // A row that doesn't exist gives an empty rectangle, which contains no point.
    return rowRect.isValid() ? buttonRectIn(rowRect) : QRect();
}

bool SharedLogList::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        const int row = indexAt(at).row();
        // Below the last row indexAt() is invalid and its row is -1.
        const bool onButton = row >= 0 && downloadButtonRect(row).contains(at);
        if (event->type() == QEvent::MouseMove) {
            viewport()->setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
            break;
        }
        if (mouse->button() != Qt::LeftButton)
            break;
        if (event->type() == QEvent::MouseButtonPress) {
            pressedRow_ = onButton ? row : -1;
        } else {
            // A tap: pressed and released on the same button.
            const int pressed = pressedRow_;
            // Cleared before the signal goes out, so each press counts for one release at most.
            // The second press of a double click arrives as a different event type and sets no
            // row, so a double click requests one download.
            pressedRow_ = -1;
            if (onButton && row == pressed && row < model_->logs().size())
                emit downloadRequested(model_->logs()[row]);
        }
        break;
    }
    default:
        break;
    }
    // The base class also sees the presses and moves handled above, which it needs for hover and
    // the current row.
    return QListView::viewportEvent(event);
}

void SharedLogList::keyPressEvent(QKeyEvent *event)
{
    // Is -1 while no row is current; the key then goes to the base class.
    const int row = currentIndex().row();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space) &&
        row >= 0 && row < model_->logs().size()) {
        emit downloadRequested(model_->logs()[row]);
        return;
    }
    QListView::keyPressEvent(event);
}
