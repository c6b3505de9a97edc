/*
 * Gathers the setups that can be compared with a given one, lists them in a searchable table and
 * reports the one picked through a callback. The candidates are worked out once, in the
 * constructor; after that filter() derives the shown rows from them on every change of the search
 * text. Row n of the table stands for shown_[n], and this link is how a selected row is turned
 * back into a setup. Enter in the search field, activating a row and the Compare button end in
 * choose(), which acts once.
 */
#include "compare_chooser.h"

#include "widgets/frame/ui_state.h"

#include "logic/access_handler.h"
#include "logic/data_handler.h"
#include "widgets/controls/icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMultiHash>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString buttonStyle(const QColor &fill, const QColor &text)
{
    // A transparent fill needs its own branch because QColor::name() leaves out the alpha: it
    // would come out as #000000, a black button. Its hover colour is therefore a faint white veil
    // instead of a lighter fill.
    const bool clear = fill == Qt::transparent;
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                          "border-radius: 18px; padding: 0 20px; }"
                          "QPushButton:hover { background: %3; }"
                          "QPushButton:disabled { background: %4; color: %5; }")
        .arg(clear ? QStringLiteral("transparent") : fill.name(), text.name(),
             clear ? QStringLiteral("rgba(255,255,255,20)") : fill.lighter(115).name(),
             clear ? QStringLiteral("transparent") : Theme::kGrey800.name(), Theme::kGrey.name());
}

} // namespace

// The setup and the callback are moved into the chooser, but `ui` is kept by reference and must
// outlive it. The chooser is created without a parent and then handed to the navigator.
CompareChooser *CompareChooser::open(UiState &ui, Navigator &navigator, SetupPtr setup,
                                     OnChosen onChosen)
{
    auto *chooser = new CompareChooser(ui, std::move(setup), std::move(onChosen));
    navigator.showDialog(
        chooser,
        {.name = QStringLiteral("compare-chooser"), .size = QSize(860, 580), .dismissible = true});
    return chooser;
}

// Runs the three lists through one filter that shares `seen`, so a setup found in several lists is
// taken from the first that has it. The order of the take() calls thus decides which copy is kept.
SetupList CompareChooser::candidatesFor(UiState &ui, const Setup &setup)
{
    SetupList out;
    // Setups that are not equal may share a hash, so the hash just narrows the search and equals()
    // decides. A map with one entry per hash would lose one of two such setups.
    QMultiHash<size_t, SetupPtr> seen;
    const auto take = [&](const SetupList &list) {
        for (const SetupPtr &s : list) {
            if (!s || s->getCarString() != setup.getCarString() || s->equals(setup))
                continue;
            bool known = false;
            // Entries with the same key lie next to each other in a QMultiHash, so the walk can
            // stop at the first other key.
            for (auto it = seen.constFind(s->keyHash());
                 it != seen.cend() && it.key() == s->keyHash(); ++it)
                known = known || (*it)->equals(*s);
            if (known)
                continue;
            seen.insert(s->keyHash(), s);
            out << s;
        }
    };
    // The merged list first: its records carry the sharer's name where one is known.
    take(ui.catalogue().allSetups());
    take(ui.catalogue().localSetups());
    take(ui.catalogue().marketSetups());

    const QString track = setup.track.toLower();
    // For a setup on Monza, "b" on Monza, "A" on Spa and "a" on Monza come out as "a", "b", "A":
    // the track decides first, then the name without regard to case. The stable sort leaves setups
    // with the same name in the order they were gathered.
    std::stable_sort(out.begin(), out.end(), [&](const SetupPtr &a, const SetupPtr &b) {
        const bool aHere = a->track.toLower() == track;
        const bool bHere = b->track.toLower() == track;
        if (aHere != bHere)
            return aHere;
        return a->name.toLower() < b->name.toLower();
    });
    return out;
}

// The user name is compared without regard to case, so "Anna" signed in as "anna" is still "you".
// With nobody signed in, a setup that has a user name shows that name.
QString CompareChooser::ownerOf(UiState &ui, const Setup &setup)
{
    const auto me = ui.access().username();
    if (!setup.username || setup.username->isEmpty() ||
        (me && setup.username->compare(*me, Qt::CaseInsensitive) == 0))
        return tr("you");
    return *setup.username;
}

// The three tests are independent, so one setup can read "local, cloud"; if none applies the text
// is empty.
QString CompareChooser::placeOf(UiState &ui, const Setup &setup)
{
    const DataHandler &catalogue = ui.catalogue();
    QStringList places;
    if (catalogue.isLocal(setup))
        places << tr("local");
    if (catalogue.isOnline(setup))
        places << tr("cloud");
    if (catalogue.isOther(setup))
        places << tr("marketplace");
    return places.join(QStringLiteral(", "));
}

CompareChooser::CompareChooser(UiState &ui, SetupPtr setup, OnChosen onChosen, QWidget *parent)
    : QWidget(parent), ui_(ui), setup_(std::move(setup)), onChosen_(std::move(onChosen))
{
    setObjectName(QStringLiteral("compareChooser"));
    // Without a setup the list stays empty, and filter() then shows the note in place of the
    // table.
    candidates_ = setup_ ? candidatesFor(ui_, *setup_) : SetupList();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("segment"), Theme::kPrimary, 26));
    heading->addWidget(icon);
    auto *title = new QLabel(tr("Compare with\u2026"));
    title->setFont(Theme::font(1.3, QFont::DemiBold));
    heading->addWidget(title);
    heading->addStretch();
    column->addLayout(heading);
    if (setup_) {
        auto *about = new QLabel(tr("Other setups of the %1, to compare with \"%2\".")
                                     .arg(setup_->getHumanCar(), setup_->getHumanName()));
        // The text contains the setup's own name, which must not be read as markup.
        about->setTextFormat(Qt::PlainText);
        about->setWordWrap(true);
        about->setStyleSheet(
            QStringLiteral("color: %1;").arg(Theme::kSecondaryText.name(QColor::HexArgb)));
        column->addWidget(about);
    }

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(tr("Search by name, track or owner"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumHeight(36);
    search_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: none; border-bottom: 1px solid %2; "
                       "padding: 0 8px; }"
                       "QLineEdit:focus { border-bottom: 2px solid %3; }")
            .arg(Theme::kGrey900.name(), Theme::kGrey.name(), Theme::kPrimary.name()));
    connect(search_, &QLineEdit::textChanged, this, &CompareChooser::filter);
    // A selected row wins. Without one, Enter picks a setup just when the search has narrowed the
    // list to a single row; with several rows left it does nothing, as the choice would be a
    // guess.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        if (table_->selectionModel()->hasSelection())
            chooseSelected();
        else if (shown_.size() == 1)
            choose(shown_.first());
    });
    column->addWidget(search_);

    model_ = new QStandardItemModel(0, 4, this);
    model_->setHorizontalHeaderLabels({tr("Name"), tr("Track"), tr("Owner"), tr("Where")});
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("candidates"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(34);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->setColumnWidth(1, 170);
    table_->setColumnWidth(2, 130);
    table_->setColumnWidth(3, 150);
    table_->setStyleSheet(
        QStringLiteral("QTableView { background: %1; border: none; border-radius: 8px; }"
                       "QTableView::item { padding-left: 4px; border: none; }"
                       "QTableView::item:selected { background: %2; color: %3; }"
                       "QHeaderView::section { background: %1; color: %4; border: none; "
                       "padding: 6px 7px; }")
            .arg(Theme::kCard.name(), Theme::kGrey800.name(), Theme::kText.name(),
                 Theme::kGrey.name()));
    // A double click or Enter on a row.
    connect(table_, &QTableView::activated, this, [this] { chooseSelected(); });
    // This must follow setModel(), which gives the view a new selection model. The lambda uses
    // compare_, which is created further down; that works because the table has no rows to select
    // until filter() runs at the end of the constructor.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { compare_->setEnabled(table_->selectionModel()->hasSelection()); });
    column->addWidget(table_, 1);

    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setFont(Theme::font(1.1));
    column->addWidget(empty_);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(tr("Cancel"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setStyleSheet(buttonStyle(Qt::transparent, Theme::kPrimary));
    compare_ = new QPushButton(tr("Compare"));
    compare_->setObjectName(QStringLiteral("choose"));
    compare_->setStyleSheet(buttonStyle(Theme::kPrimary, Theme::kText));
    for (auto *b : {cancel_, compare_}) {
        b->setFixedHeight(36);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->closeEntryOf(this);
    });
    connect(compare_, &QPushButton::clicked, this, &CompareChooser::chooseSelected);
    column->addLayout(buttons);

    // The first fill comes last because filter() uses the search field, the table, the note and
    // the Compare button.
    filter();
    search_->setFocus();
}

// Rebuilds shown_ and the table rows from candidates_, keeping their order, and then switches
// between the table and the note.
void CompareChooser::filter()
{
    // Every word must occur somewhere in the setup's texts, in any order, so "spa anna" finds
    // Anna's setups on Spa. An empty search gives no words, and all_of() over no words is true, so
    // all candidates stay.
    const QStringList words = search_->text().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    shown_.clear();
    // Removing the rows keeps the column headings, which clear() would drop as well.
    model_->removeRows(0, model_->rowCount());
    for (const SetupPtr &s : candidates_) {
        const QString owner = ownerOf(ui_, *s);
        const QString place = placeOf(ui_, *s);
        // The line breaks keep a word from matching across two fields: name "ab" and track "spa"
        // are not found by "bspa". The track is included both as stored and as displayed, so
        // either spelling finds it.
        const QString haystack = QStringList({s->name, s->track, s->getHumanTrack(), owner, place})
                                     .join(QLatin1Char('\n'))
                                     .toLower();
        if (!std::all_of(words.begin(), words.end(),
                         [&](const QString &w) { return haystack.contains(w); }))
            continue;
        // shown_ and the model grow in step. Skipping a row in one of them, or sorting the table
        // by itself, would make chooseSelected() pick the wrong setup.
        shown_ << s;
        QList<QStandardItem *> items;
        for (const QString &text : {s->getHumanName(), s->getHumanTrack(), owner, place}) {
            auto *item = new QStandardItem(text);
            // Long texts are elided in the table, so the tooltip carries the full one.
            item->setToolTip(text);
            items << item;
        }
        model_->appendRow(items);
    }
    if (candidates_.isEmpty())
        empty_->setText(tr("There are no other setups of this car to compare with."));
    else if (shown_.isEmpty())
        empty_->setText(tr("No setup matches the search."));
    empty_->setVisible(shown_.isEmpty());
    table_->setVisible(!shown_.isEmpty());
    // Rebuilding the rows drops the selection, so after a search a row has to be picked again. In
    // the constructor's call this sets the button's first state, before any selection signal.
    compare_->setEnabled(table_->selectionModel()->hasSelection());
}

QStringList CompareChooser::rowTexts(int row) const
{
    QStringList texts;
    for (int c = 0; c < model_->columnCount(); ++c)
        texts << model_->data(model_->index(row, c)).toString();
    return texts;
}

// Maps the selected table row to the setup at the same place in shown_; with no row selected it
// does nothing.
void CompareChooser::chooseSelected()
{
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.first().row() >= shown_.size())
        return;
    choose(shown_[rows.first().row()]);
}

// The flag is set before the dialog is closed, so a further click or Enter is ignored and the
// callback runs at most once for a chooser. Without a navigator around it the callback still runs;
// an empty callback is skipped.
void CompareChooser::choose(const SetupPtr &setup)
{
    if (chosen_)
        return;
    chosen_ = true;
    // The dialog goes first; the caller may open a page in its place.
    OnChosen onChosen = onChosen_;
    if (Navigator *nav = Navigator::of(this))
        nav->closeEntryOf(this);
    if (onChosen)
        onChosen(setup);
}
