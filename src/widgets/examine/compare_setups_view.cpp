/*
 * Shows two setups side by side, value by value, with the differences marked. The constructor
 * compares the contents once into diff_, which the view and the table model share and which is not
 * changed afterwards. refill() turns its rows into table lines, headings included, and runs again
 * whenever the "only differences" switch changes. CompareModel answers the texts, colours and
 * fonts for these lines, and LineDelegate paints them from that. Where there is nothing to list, a
 * notice takes the place of the table.
 */
#include "widgets/examine/compare_setups_view.h"

#include "logic/readable_value.h"
#include "widgets/controls/labels.h"
#include "widgets/controls/toggle_switch.h"
#include "widgets/examine/compare_chooser.h"
#include "widgets/frame/back_paths.h"
#include "widgets/frame/page_frame.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/title_general.h"
#include "widgets/frame/ui_state.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Limits the text of a value in a cell; the tooltip has its own, larger limit.
constexpr qsizetype kMaxCellLength = 300;
constexpr qsizetype kMaxTipLength = 2000;
// LineDelegate takes a non-empty marker cell as the sign of a differing row, so rows that are the
// same must leave it empty.
const QString kMarker = QStringLiteral("\u2260");
const QString kMissing = QStringLiteral("\u2014 not in this setup");

// The tint of a row that differs: the page colour with a fifth of the red in it.
QColor differsTint()
{
    const QColor a = Theme::kPage, b = Theme::kPrimary;
    // Moves a channel 22 percent of the way from x to y and drops the fraction: 18 and 229 give 18
    // + 46.42, so 64.
    const auto mix = [](int x, int y) { return int(x + (y - x) * 0.22); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// The ellipsis comes on top of the limit: with a limit of 300, a text of 300 characters stays as
// it is, and one of 301 becomes 300 characters plus the ellipsis.
QString cut(QString text, qsizetype max)
{
    if (text.size() > max) {
        text.truncate(max);
        text += QChar(0x2026);
    }
    return text;
}

// The lines of the table: a heading above each run of rows with the same heading, then
// those rows.
class CompareModel : public QAbstractTableModel {
public:
    // Tell the two kinds apart by `row` alone: a heading line may itself have the heading -1, for
    // rows that belong to no node.
    struct Line {
        int row = -1;     // a row of the comparison; -1: a heading
        int heading = -1; // the heading's node, for a heading line
    };

    // Sharing the diff keeps it alive as long as the model, whose lines hold indexes into its
    // rows. `names` holds the first setup's name, then the second's.
    CompareModel(std::shared_ptr<const SetupDiff> diff, QStringList names, QObject *parent)
        : QAbstractTableModel(parent), diff_(std::move(diff)), names_(std::move(names))
    {
    }

    // Replaces all lines in a model reset, so attached views read everything anew. Each `row` must
    // be -1 or a valid index into the diff's rows, because data() uses it unchecked.
    void setLines(QList<Line> lines)
    {
        beginResetModel();
        lines_ = std::move(lines);
        endResetModel();
    }
    const QList<Line> &lines() const { return lines_; }

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(lines_.size());
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 4; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case CompareSetupsView::ValueColumn:
            return QStringLiteral("Value");
        case CompareSetupsView::FirstColumn:
            return names_.value(0);
        case CompareSetupsView::SecondColumn:
            return names_.value(1);
        default:
            return QString();
        }
    }

    // Headings go to headingData(); the rest of the method deals with rows of the comparison.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= lines_.size())
            return {};
        const Line &line = lines_[index.row()];
        // Answered before headings are split off, so that a heading reports -1. LineDelegate
        // relies on this to tell headings from rows.
        if (role == CompareSetupsView::kRowRole)
            return line.row;
        if (line.row < 0)
            return headingData(line.heading, index.column(), role);
        const SetupDiff::Row &row = diff_->rows()[line.row];
        const int column = index.column();
        // True for the cell on the side that has no such value: the first column of a row found
        // only in the second setup, and the other way round. Such cells show kMissing, and their
        // value is not read.
        const bool missing =
            (column == CompareSetupsView::FirstColumn &&
             row.state == SetupDiff::State::OnlySecond) ||
            (column == CompareSetupsView::SecondColumn && row.state == SetupDiff::State::OnlyFirst);
        switch (role) {
        case Qt::DisplayRole:
            switch (column) {
            case CompareSetupsView::MarkerColumn:
                return row.differs() ? kMarker : QString();
            case CompareSetupsView::ValueColumn:
                return diff_->label(row);
            case CompareSetupsView::FirstColumn:
                return missing ? kMissing : cut(textOf(row, row.first), kMaxCellLength);
            case CompareSetupsView::SecondColumn:
                return missing ? kMissing : cut(textOf(row, row.second), kMaxCellLength);
            }
            return {};
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole: {
            // Builds the path, the state and, in a column with a value, the value on a new line,
            // for example "path: differs" with the full number below it.
            QString what = stateText(row.state);
            if (column == CompareSetupsView::FirstColumn && !missing)
                what += QStringLiteral("\n") + cut(wholeTextOf(row, row.first), kMaxTipLength);
            if (column == CompareSetupsView::SecondColumn && !missing)
                what += QStringLiteral("\n") + cut(wholeTextOf(row, row.second), kMaxTipLength);
            return QString(diff_->pathText(row) + QStringLiteral(": ") + what);
        }
        case Qt::BackgroundRole:
            // An invalid QVariant means no tint; LineDelegate then leaves the table's own
            // background.
            return row.differs() ? QVariant(differsTint()) : QVariant();
        case Qt::ForegroundRole:
            if (missing)
                return Theme::kGrey;
            if (column == CompareSetupsView::MarkerColumn)
                return Theme::kText;
            return {};
        case Qt::FontRole: {
            // In a row that differs the marker and both values are bold while the label stays
            // normal. Italics are set apart from that, for the side where the value is missing.
            QFont font = Theme::font(column == CompareSetupsView::MarkerColumn ? 1.3 : 1.0,
                                     row.differs() && column != CompareSetupsView::ValueColumn
                                         ? QFont::DemiBold
                                         : QFont::Normal);
            font.setItalic(missing);
            return font;
        }
        case Qt::TextAlignmentRole:
            return column == CompareSetupsView::MarkerColumn
                       ? int(Qt::AlignCenter)
                       : int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    }

private:
    // A value as a driver reads it, its numbers rounded; two values that differ keep as
    // many decimals as tell them apart. Where two different values read the same in their
    // plain text form (the text "1" and the number 1), both in JSON form, so that the
    // difference shows.
    static QString textOf(const SetupDiff::Row &row, const JsonValue &value)
    {
        // A value that is the same in both, or present in one, has nothing to be told apart from
        // and is simply rounded.
        if (row.state != SetupDiff::State::Changed)
            return ReadableValue::text(value);
        if (row.first.plainText() == row.second.plainText())
            return value.toJson();
        const auto [first, second] = ReadableValue::apart(row.first, row.second);
        // The side is recognised by address, so `value` must be row.first or row.second itself; a
        // copy would be taken for the second.
        return &value == &row.first ? first : second;
    }

    // The whole value, every digit of it, for the tooltip.
    static QString wholeTextOf(const SetupDiff::Row &row, const JsonValue &value)
    {
        // The same test as in textOf(): where the plain texts agree, the JSON form shows the
        // difference here too, such as quotes around the text "1".
        if (row.state == SetupDiff::State::Changed &&
            row.first.plainText() == row.second.plainText())
            return value.toJson();
        return value.plainText();
    }

    QString stateText(SetupDiff::State state) const
    {
        switch (state) {
        case SetupDiff::State::Same:
            return QStringLiteral("the same in both");
        case SetupDiff::State::Changed:
            return QStringLiteral("differs");
        case SetupDiff::State::OnlyFirst:
            return QStringLiteral("only in \"%1\"").arg(names_.value(0));
        case SetupDiff::State::OnlySecond:
            return QStringLiteral("only in \"%1\"").arg(names_.value(1));
        }
        return {};
    }

    // The heading's text stands in the value column and the other cells are empty, but all four
    // get the card background, so the heading reads as one band. A negative node stands for the
    // top of the file.
    QVariant headingData(int heading, int column, int role) const
    {
        switch (role) {
        case Qt::DisplayRole:
            if (column != CompareSetupsView::ValueColumn)
                return QString();
            return heading < 0 ? QStringLiteral("Setup file") : diff_->headingOf(heading);
        case Qt::BackgroundRole:
            return Theme::kCard;
        case Qt::ForegroundRole:
            return Theme::kPrimary;
        case Qt::FontRole:
            return Theme::font(1.05, QFont::DemiBold);
        default:
            return {};
        }
    }

    std::shared_ptr<const SetupDiff> diff_;
    QStringList names_;
    QList<Line> lines_;
};

// Draws a cell on its line's background with a thin rule below it; the cells of a line that
// differs get a red bar at the left end of the line as well.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The background is filled here over the whole cell, because the base class gets a smaller
        // rectangle below and would leave a strip unpainted at the left and the bottom.
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.isValid())
            painter->fillRect(option.rect, background.value<QColor>());
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                          Theme::kCard);
        QStyleOptionViewItem inset = option;
        // Text starts 8 px in, except for the centred marker. The bottom pixel is left out so that
        // the base class does not paint over the rule.
        inset.rect.adjust(index.column() == CompareSetupsView::MarkerColumn ? 0 : 8, 0, 0, -1);
        QStyledItemDelegate::paint(painter, inset, index);
        const int row = index.data(CompareSetupsView::kRowRole).toInt();
        // The bar is drawn last, since the marker cell has no left inset and the base class would
        // cover it. It spans the full height of the cell, so the bars of neighbouring differing
        // rows join up.
        if (index.column() == CompareSetupsView::MarkerColumn && row >= 0 &&
            !index.data(Qt::DisplayRole).toString().isEmpty())
            painter->fillRect(QRect(option.rect.left(), option.rect.top(), 4, option.rect.height()),
                              Theme::kPrimary);
    }
};

// Gives for example "Race" (Spa, you), with the quotes. The three texts go into one arg() call, so
// a "%1" inside a setup's name is not taken for a placeholder.
QString describe(UiState &ui, const Setup &setup)
{
    return QStringLiteral("\"%1\" (%2, %3)")
        .arg(setup.getHumanName(), setup.getHumanTrack(), CompareChooser::ownerOf(ui, setup));
}

} // namespace

// Either setup may be null: the diff is then a default one, and the page says that there is
// nothing to compare.
CompareSetupsView::CompareSetupsView(UiState &ui, SetupPtr first, SetupPtr second, QWidget *parent)
    : QWidget(parent), ui_(ui), first_(std::move(first)), second_(std::move(second))
{
    setObjectName(QStringLiteral("/compareSetups"));
    diff_ = std::make_shared<const SetupDiff>(
        first_ && second_ ? SetupDiff::compare(first_->content, second_->content) : SetupDiff());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame;
    auto *bar = new TitleGeneral(ui_, VP::MySetups);
    bar->followPageBelow();
    frame_->setTopBar(bar);
    // Must exist before header() is called, which asks it for the back button.
    backPaths_ = new BackPaths(this);
    layout->addWidget(frame_);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(10);
    column->addWidget(header());

    const QStringList names = {first_ ? first_->getHumanName() : QString(),
                               second_ ? second_->getHumanName() : QString()};
    // model_ keeps this object for refill() and shownRows(), which cast it back to CompareModel;
    // no other kind of model may be put there.
    auto *model = new CompareModel(diff_, names, this);
    model_ = model;
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("comparison"));
    table_->setModel(model);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setShowGrid(false);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(30);
    QHeaderView *top = table_->horizontalHeader();
    top->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Modes for single sections need the columns to exist, so they follow setModel(). The marker
    // stays at 40 px, the label column can be dragged, and the two value columns share the
    // remaining width.
    top->setSectionResizeMode(MarkerColumn, QHeaderView::Fixed);
    top->setSectionResizeMode(ValueColumn, QHeaderView::Interactive);
    top->setSectionResizeMode(FirstColumn, QHeaderView::Stretch);
    top->setSectionResizeMode(SecondColumn, QHeaderView::Stretch);
    table_->setColumnWidth(MarkerColumn, 40);
    table_->setColumnWidth(ValueColumn, 340);
    // A view does not take ownership of its delegate; the table as parent deletes it.
    table_->setItemDelegate(new LineDelegate(table_));
    table_->setStyleSheet(
        QStringLiteral("QTableView { background: %1; border: none; }"
                       "QHeaderView::section { background: %1; color: %2; border: none; "
                       "border-bottom: 2px solid %3; padding: 6px 8px; font-weight: 600; }")
            .arg(Theme::kPage.name(), Theme::kText.name(), Theme::kPrimary.name()));
    column->addWidget(table_, 1);

    notice_ = Labels::notice();
    notice_->setMaximumWidth(720);
    column->addWidget(notice_, 0, Qt::AlignLeft);
    // While the table is visible its stretch of 1 takes the spare height. With the table hidden
    // this spacer takes it, which keeps the notice at the top.
    column->addStretch(0);

    frame_->setBody(body);
    // Comes last because it uses the switch and the count from header() as well as the table, the
    // model and the notice.
    refill();
}

// Also sets back_, switch_ and count_. The count is written once here, as it covers the whole
// comparison and does not depend on the switch.
QWidget *CompareSetupsView::header()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    back_ = backPaths_->makeButton();
    row->addWidget(back_);
    auto *title = Labels::plain(QStringLiteral("Compare setups"), 1.4);
    title->setFont(Theme::font(1.4, QFont::DemiBold));
    title->setWordWrap(false);
    row->addWidget(title);
    row->addStretch();

    switch_ = new ToggleSwitch;
    switch_->setObjectName(QStringLiteral("onlyDifferences"));
    switch_->setAccessibleName(QStringLiteral("Only differences"));
    // The click itself does not move the switch; setOnlyDifferences() sets the flag and the switch
    // together, so the two cannot drift apart.
    connect(switch_, &ToggleSwitch::clicked, this,
            [this] { setOnlyDifferences(!onlyDifferences_); });
    row->addWidget(switch_);
    auto *switchLabel = Labels::plain(QStringLiteral("Only differences"));
    switchLabel->setWordWrap(false);
    row->addWidget(switchLabel);
    column->addLayout(row);

    if (first_ && second_) {
        auto *who = Labels::plain(QStringLiteral("%1 compared with %2")
                                      .arg(describe(ui_, *first_), describe(ui_, *second_)),
                                  1.0, Theme::kSecondaryText);
        who->setObjectName(QStringLiteral("names"));
        column->addWidget(who);
    }

    count_ = Labels::plain(QString(), 1.25);
    count_->setObjectName(QStringLiteral("count"));
    if (!first_ || !second_) {
        count_->setText(QStringLiteral("There are no setups to compare."));
    } else if (!diff_->comparable()) {
        // This text does not appear here: refill() hides the count when the setups cannot be
        // compared and copies its text into the notice.
        count_->setText(diff_->problemText(first_->getHumanName(), second_->getHumanName()));
    } else {
        const qsizetype total = diff_->rows().size();
        const int differing = diff_->differing();
        if (differing == 0)
            count_->setText(
                QStringLiteral("No differences: all %1 values are the same.").arg(total));
        else
            count_->setText(
                QStringLiteral("%1 of %2 values %3")
                    .arg(differing)
                    .arg(total)
                    .arg(differing == 1 ? QStringLiteral("differs") : QStringLiteral("differ")));
        if (differing > 0)
            count_->setFont(Theme::font(1.25, QFont::DemiBold));
    }
    column->addWidget(count_);
    return box;
}

// Keeps the flag, the switch and the table in step, whether called by a click or from code.
void CompareSetupsView::setOnlyDifferences(bool on)
{
    onlyDifferences_ = on;
    switch_->setOn(on);
    refill();
}

// Walks the diff's rows in order, drops the equal ones if asked to, and puts a heading line
// wherever the heading changes.
void CompareSetupsView::refill()
{
    QList<CompareModel::Line> lines;
    const auto &rows = diff_->rows();
    // Starts at -2 because -1 is a possible heading: with -1 here, rows at the top of the file
    // would lose theirs.
    int lastHeading = -2;
    for (int i = 0; i < rows.size(); ++i) {
        const SetupDiff::Row &row = rows[i];
        if (onlyDifferences_ && !row.differs())
            continue;
        // Checked after the filter, so a heading whose rows are all hidden does not appear. With
        // headings 5, 5, 7 and just the second row differing, the lines are heading 5 and that
        // row. If a heading comes back after another one, it is shown again.
        if (row.headingNode != lastHeading) {
            lastHeading = row.headingNode;
            lines.append(CompareModel::Line{.row = -1, .heading = row.headingNode});
        }
        lines.append(CompareModel::Line{.row = i});
    }
    static_cast<CompareModel *>(model_)->setLines(std::move(lines));

    const bool comparable = first_ && second_ && diff_->comparable();
    switch_->setEnabled(comparable);
    // What stops a comparison is said once, in the notice.
    count_->setVisible(comparable);
    // Counts heading lines too, but a heading is added just ahead of a row, so zero lines means
    // zero rows.
    const bool empty = model_->rowCount() == 0;
    table_->setVisible(!empty);
    // The second text is for setups that were compared but leave no line, as when the switch is on
    // and nothing differs. While rows are shown the notice is hidden, so its old text does not
    // matter.
    if (!comparable)
        notice_->setText(count_->text());
    else if (empty)
        notice_->setText(QStringLiteral("Both setups hold the same values."));
    notice_->setVisible(empty);
}

// The indexes point into the diff's rows, in the order shown; heading lines are left out.
QList<int> CompareSetupsView::shownRows() const
{
    QList<int> out;
    for (const auto &line : static_cast<CompareModel *>(model_)->lines())
        if (line.row >= 0)
            out << line.row;
    return out;
}
