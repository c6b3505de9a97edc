/*
 * Lays out a read-only page from one setup: a scrolling listing of its values on the left, and the
 * facts and actions about it on the right. The constructor builds what stays, then redraw() reads
 * the setup's content afresh and puts a new body into the frame. A small model hands the listing's
 * entries to a delegate, which both measures and draws them, so the list's width, the row heights
 * and the painted text rest on the same text, fonts and indents. Picking a second setup in the
 * chooser opens the comparison as another page.
 */
#include "widgets/examine/examine_setup_view.h"

#include "widgets/examine/compare_setups_view.h"

#include "widgets/controls/labels.h"
#include "widgets/controls/switcher.h"
#include "widgets/examine/compare_chooser.h"
#include "widgets/frame/back_paths.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/page_frame.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/title_general.h"
#include "widgets/frame/ui_state.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The model gives an entry's kind as an int under this role, and the delegate casts it back to
// choose the look.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kSideMargin = 8;
constexpr int kIndent = 20;

class ListingModel : public QAbstractListModel {
public:
    explicit ListingModel(QList<SetupListing::Entry> entries, QObject *parent)
        : QAbstractListModel(parent), entries_(std::move(entries))
    {
    }
    int rowCount(const QModelIndex &parent) const override
    {
        // The list is flat: a valid parent is an entry, and entries have no children.
        return parent.isValid() ? 0 : int(entries_.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= entries_.size())
            return {};
        const auto &entry = entries_[index.row()];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return entry.text;
        // Only value lines get a tooltip: the whole text where the entry carries one, otherwise
        // the text shown. Captions, group names and notes give none.
        if (role == Qt::ToolTipRole)
            return entry.kind == SetupListing::Kind::Line
                       ? (entry.whole.isEmpty() ? entry.text : entry.whole)
                       : QVariant();
        if (role == kKindRole)
            return int(entry.kind);
        return {};
    }

private:
    QList<SetupListing::Entry> entries_;
};

// Draws the entries of the listing: a part's caption, a group's name at one and a half
// times the normal size, and its lines indented by 20, wrapped to the list's width.
class ListingDelegate : public QStyledItemDelegate {
public:
    explicit ListingDelegate(QListView *view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Measures with the same text, font and width as paint(). If the two differed, the text
        // would wrap into more lines than its row has room for, or leave a gap.
        const Look look = lookOf(index);
        QTextLayout layout(shownText(index), look.font);
        const qreal height = lay(layout, textWidth(look));
        // The height is rounded up so that a fraction of a pixel never cuts the last line.
        return QSize(view_->width(), qCeil(height) + look.above + look.below);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const Look look = lookOf(index);
        QTextLayout layout(shownText(index), look.font);
        // A text layout has no lines to draw until it has been laid out, so this comes before
        // draw().
        lay(layout, textWidth(look));
        painter->save();
        painter->setPen(look.colour);
        layout.draw(painter, QPointF(option.rect.left() + kSideMargin + look.indent,
                                     option.rect.top() + look.above));
        painter->restore();
    }

    // The width a list needs so that every value's line that can stays on one row and no
    // word (or list of numbers) of the others is broken: at least kListWidth, at most
    // kMaxListWidth.
    int neededWidth(const QList<SetupListing::Entry> &entries) const
    {
        int widest = 0;
        for (const auto &entry : entries) {
            const Look look = lookOf(entry.kind, false);
            const QFontMetrics metrics(look.font);
            const QString text =
                entry.kind == SetupListing::Kind::Line ? keptTogether(entry.text) : entry.text;
            // A value's line on one row where the widest list takes it.
            const int whole = metrics.horizontalAdvance(text) + look.indent;
            if (entry.kind == SetupListing::Kind::Line &&
                whole + chrome() + 2 <= ExamineSetupView::kMaxListWidth) {
                widest = qMax(widest, whole);
                continue;
            }
            // Splits at ordinary blanks only, so a list joined by keptTogether() counts as one
            // word.
            for (const auto word : QStringView(text).split(QLatin1Char(' ')))
                widest = qMax(widest, metrics.horizontalAdvance(word.toString()) + look.indent);
        }
        // A single word wider than the upper bound is cut back here and broken by lay() when
        // drawn.
        return qBound(ExamineSetupView::kListWidth, widest + chrome() + 2,
                      ExamineSetupView::kMaxListWidth);
    }

private:
    // The defaults suit a plain row; lookOf() overrides only what a kind needs.
    struct Look {
        QFont font;
        QColor colour = Theme::kText;
        int indent = 0;
        int above = 2;
        int below = 2;
    };

    // A line as drawn: the blanks inside a list that holds no lists or objects do not
    // break, so that a line too long for the list breaks between values and groups of
    // values rather than inside a list of numbers.
    static QString keptTogether(QString text)
    {
        // In "[ [ 1, 2 ], [ 3 ] ]" the second '[' replaces the first as the open one, so the
        // blanks inside "[ 1, 2 ]" are joined. The blank after the comma between the inner lists
        // stays breakable, and the last ']' finds nothing open. Each blank is swapped for one
        // character, so the positions stay valid during the walk.
        qsizetype open = -1; // the last '[' with nothing nested after it so far
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('[')) {
                open = i;
            } else if (c == QLatin1Char('{')) {
                open = -1;
            } else if (c == QLatin1Char(']') && open >= 0) {
                for (qsizetype k = open; k < i; ++k)
                    if (text[k] == QLatin1Char(' '))
                        text[k] = QChar(0x00A0);
                open = -1;
            }
        }
        return text;
    }

    static QString shownText(const QModelIndex &index)
    {
        // The blanks are joined only for drawing and measuring; the model's own text, also used
        // for tooltips and accessibility, keeps its ordinary ones.
        const QString text = index.data().toString();
        return SetupListing::Kind(index.data(kKindRole).toInt()) == SetupListing::Kind::Line
                   ? keptTogether(text)
                   : text;
    }

    static Look lookOf(const QModelIndex &index)
    {
        return lookOf(SetupListing::Kind(index.data(kKindRole).toInt()), index.row() == 0);
    }

    // `first` affects only the space above a section's caption, which is why neededWidth() can
    // pass false for every entry.
    static Look lookOf(SetupListing::Kind kind, bool first)
    {
        Look look;
        switch (kind) {
        case SetupListing::Kind::Section:
            look.font = Theme::font(0.9, QFont::DemiBold);
            look.colour = Theme::kPrimary;
            look.above = first ? 10 : 22;
            look.below = 0;
            break;
        case SetupListing::Kind::Group:
            look.font = Theme::font(1.5);
            look.above = 10;
            look.below = 4;
            break;
        case SetupListing::Kind::Line:
            look.font = Theme::font();
            look.indent = kIndent;
            break;
        case SetupListing::Kind::Note:
            look.font = Theme::font();
            look.font.setItalic(true);
            look.colour = Theme::kSecondaryText;
            look.indent = kIndent;
            break;
        }
        return look;
    }

    // What the list takes beside the text: its frame, the margins and the room kept for
    // the scroll bar, so that the lines do not move when the bar comes and goes.
    int chrome() const
    {
        const int bar = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
        return 2 * view_->frameWidth() + bar + 2 * kSideMargin;
    }

    qreal textWidth(const Look &look) const
    {
        // The lower bound keeps the line width positive even while the view is narrower than its
        // margins and indent.
        return qMax(20, view_->width() - chrome() - look.indent);
    }

    // Breaks the text into lines of `width`, at blanks where it can and anywhere where it
    // must; returns the height.
    static qreal lay(QTextLayout &layout, qreal width)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return y;
    }

    // The view is also the delegate's parent. Its current width is used for wrapping, not the
    // width in the style option.
    QListView *view_;
};

} // namespace

ExamineSetupView::ExamineSetupView(UiState &ui, SetupPtr setup, QWidget *parent)
    : QWidget(parent), ui_(ui), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("/examineSetup"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame;
    auto *bar = new TitleGeneral(ui_, VP::MySetups, [this] { redraw(); });
    bar->followPageBelow();
    frame_->setTopBar(bar);
    layout->addWidget(frame_);
    // Must exist before the first redraw(), because details() asks it for the "Back" button.
    back_ = new BackPaths(this);
    redraw();
}

// Makes new widgets on each call and points list_, notice_, compare_ and backButton_ at them, so a
// pointer taken from an accessor before a redraw no longer names what is shown. Without a setup
// the listing is empty and only the details remain.
void ExamineSetupView::redraw()
{
    listing_ = setup_ ? SetupListing::read(setup_->content) : SetupListing();

    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    list_ = new QListView;
    list_->setObjectName(QStringLiteral("values"));
    list_->setFrameShape(QFrame::NoFrame);
    auto *delegate = new ListingDelegate(list_);
    // The frame shape is set before this, since the frame's width is part of what neededWidth()
    // adds to the text.
    list_->setFixedWidth(delegate->neededWidth(listing_.entries()));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->verticalScrollBar()->setSingleStep(20);
    // Rows differ in height by kind and by wrapping; uniform sizes would give them all the height
    // of the first.
    list_->setUniformItemSizes(false);
    list_->setLayoutMode(QListView::Batched);
    // The model holds its own list of entries and belongs to the view, so reading the listing
    // again does not alter a model already made.
    list_->setModel(new ListingModel(listing_.entries(), list_));
    list_->setItemDelegate(delegate);
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, Theme::kPage);
    list_->setPalette(palette);
    // A file with nothing to list leaves the room to the sentence that says why.
    list_->setVisible(!listing_.entries().isEmpty());
    row->addWidget(list_);
    row->addWidget(details(), 1);
    frame_->setBody(body);
}

QWidget *ExamineSetupView::details()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("details"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 12, 32, 20);
    column->setSpacing(6);
    // Cleared first because the tile is made only for a comparable setup; otherwise the pointer
    // from an earlier call would remain.
    compare_ = nullptr;

    auto *backRow = new QHBoxLayout;
    backButton_ = back_->makeButton();
    backRow->addWidget(backButton_);
    backRow->addStretch();
    column->addLayout(backRow);
    column->addSpacing(6);

    if (setup_) {
        auto *name = Labels::plain(setup_->getHumanName(), 1.5);
        name->setObjectName(QStringLiteral("name"));
        column->addWidget(name);
        column->addWidget(Labels::plain(setup_->getHumanCar()));
        column->addWidget(Labels::plain(setup_->getHumanTrack()));
        // The sharer, unless it is the user.
        const QString owner = CompareChooser::ownerOf(ui_, *setup_);
        if (owner != QLatin1String("you"))
            column->addWidget(Labels::plain(tr("Shared by %1").arg(owner), 1.0, Theme::kGrey));
    }

    // The first reason that applies wins. The missing setup is tested first because the last test
    // reads from it.
    QString why;
    if (!setup_)
        why = tr("There is no setup to show.");
    else if (!listing_.problem().isEmpty())
        why = listing_.problem();
    else if (setup_->getCarString() == QLatin1String("?"))
        why = tr("This file names no car, so it cannot be compared with other setups.");

    // The opposite of the three reasons above, so the page shows either the tile or the notice. A
    // new reason has to be added in both places.
    const bool comparable =
        setup_ && listing_.problem().isEmpty() && setup_->getCarString() != QStringLiteral("?");
    if (comparable) {
        column->addSpacing(14);
        auto *tileRow = new QHBoxLayout;
        compare_ = new Switcher({.text = tr("Compare with\u2026"),
                                 .onTap = [this] { openChooser(); },
                                 .icon = QStringLiteral("segment"),
                                 .color = Theme::kPrimary});
        compare_->setObjectName(QStringLiteral("compare"));
        compare_->setFixedSize(230, 56);
        tileRow->addWidget(compare_);
        tileRow->addStretch();
        column->addLayout(tileRow);
        column->addWidget(Labels::plain(tr("See side by side what differs between this setup "
                                           "and another one of the same car."),
                                        1.0, Theme::kSecondaryText));
    }

    // Made even when there is no reason to give, then hidden, so notice() has a label after every
    // redraw.
    notice_ = Labels::notice(why);
    notice_->setMaximumWidth(560);
    notice_->setVisible(!why.isEmpty());
    column->addSpacing(14);
    column->addWidget(notice_);
    column->addStretch();
    return panel;
}

void ExamineSetupView::openChooser()
{
    Navigator *nav = Navigator::of(this);
    if (!nav || !setup_)
        return;
    // The callback holds its own reference to the setup and does not capture this page, so it does
    // not depend on the page still being there when a choice is made. The guard turns null if the
    // navigator is destroyed first, and the choice is then dropped. `ui` is held by reference and
    // must outlive the callback.
    const SetupPtr first = setup_;
    QPointer<Navigator> guard(nav);
    UiState &ui = ui_;
    CompareChooser::open(ui_, *nav, first, [&ui, guard, first](const SetupPtr &second) {
        if (guard)
            guard->open(QStringLiteral("/compareSetups"), new CompareSetupsView(ui, first, second));
    });
}
