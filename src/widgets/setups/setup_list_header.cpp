/*
 * Builds the head of a list of setups: a heading with an offline note, a search field, car and
 * track filters and a sort menu. It does not filter or sort itself: it keeps the choices and
 * announces changes through filtersChanged and sortChanged. The members, not the combo boxes, hold
 * the chosen filters; fillFilterMenus() rebuilds both boxes from them, so it must follow a change
 * to either filter.
 */
#include "setup_list_header.h"

#include "logic/catalogue_icons.h"
#include "logic/settings_handler.h"
#include "logic/setup_filter.h"
#include "widgets/controls/icons.h"
#include "widgets/controls/image_cache.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One way to sort: the menu icon, the word for the button and the tooltip, and the value kept in
// sortBy_. The menu and sortLabel() both read the table, so a new row reaches both.
struct SortEntry {
    const char *icon;
    const char *label;
    const char *value;
};
constexpr SortEntry kSortEntries[] = {{"share", "Shared", "shared"},
                                      {"install_desktop", "Installed", "installed"},
                                      {"abc", "Name", "name"}};

// A value that no row names gives an empty label, which leaves the button without text.
QString sortLabel(const QString &value)
{
    for (const auto &entry : kSortEntries)
        if (value == QLatin1String(entry.value))
            return QString::fromLatin1(entry.label);
    return {};
}

void frameless(QComboBox *box)
{
    box->setFrame(false);
    box->setStyleSheet(QStringLiteral("QComboBox { border: none; background: transparent; "
                                      "padding: 2px 8px; }"));
    box->setIconSize(QSize(24, 24));
    box->setMinimumWidth(200);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

} // namespace

SetupListHeader::SetupListHeader(UiState &ui, const QString &heading, QWidget *parent)
    : QWidget(parent), ui_(ui), carFilter_(SetupFilter::kAny), trackFilter_(SetupFilter::kAny),
      sortBy_(QStringLiteral("name"))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *headingRow = new QHBoxLayout;
    headingRow->setSpacing(16);
    heading_ = new QLabel(heading);
    heading_->setObjectName(QStringLiteral("heading"));
    heading_->setFont(Theme::font(1.7));
    headingRow->addWidget(heading_);
    offlineNote_ = new QLabel;
    offlineNote_->setObjectName(QStringLiteral("offlineNote"));
    offlineNote_->setTextFormat(Qt::PlainText);
    offlineNote_->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::kGrey.name()));
    offlineNote_->hide();
    headingRow->addWidget(offlineNote_, 0, Qt::AlignBottom);
    headingRow->addStretch();
    column->addLayout(headingRow);

    auto *controls = new QWidget;
    controls->setFixedHeight(kRowHeight);
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(12);
    // The search field: no frame; its label stands in it while it is empty.
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setAccessibleName(QStringLiteral("Search"));
    search_->setFrame(false);
    search_->setFont(Theme::font(1.2));
    search_->setMinimumHeight(40);
    search_->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0 2px; }"));
    // textChanged also comes for changes made in code, which clearFilters() relies on.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        searchText_ = text;
        emit filtersChanged();
    });
    row->addWidget(search_, 1);

    carMenu_ = new QComboBox;
    carMenu_->setObjectName(QStringLiteral("carFilter"));
    trackMenu_ = new QComboBox;
    trackMenu_->setObjectName(QStringLiteral("trackFilter"));
    carMenu_->setToolTip(QStringLiteral("Tap to list only the setups of one car."));
    trackMenu_->setToolTip(QStringLiteral("Tap to list only the setups of one track."));
    for (QComboBox *box : {carMenu_, trackMenu_}) {
        frameless(box);
        row->addWidget(box);
    }
    // activated comes only from the user's choice, unlike currentIndexChanged, so refilling the
    // boxes does not set off pickCar() or pickTrack() again.
    connect(carMenu_, &QComboBox::activated, this,
            [this](int index) { pickCar(carMenu_->itemData(index).toString()); });
    connect(trackMenu_, &QComboBox::activated, this,
            [this](int index) { pickTrack(trackMenu_->itemData(index).toString()); });
    row->addWidget(buildSortButton());
    column->addWidget(controls);

    // A filter entry's icon that arrives later is shown when it does.
    connect(&ui_.images(), &ImageCache::finished, this, [this](const QString &url) {
        // The image cache is shared with the cards, so the menus are rebuilt only when an entry of
        // either box holds this address under UserRole + 1, where fillFilterMenus() puts it.
        bool shown = false;
        for (QComboBox *box : {carMenu_, trackMenu_})
            for (int i = 0; i < box->count(); ++i)
                shown = shown || box->itemData(i, Qt::UserRole + 1).toString() == url;
        if (shown)
            fillFilterMenus();
    });
    fillFilterMenus();
}

QWidget *SetupListHeader::buildSortButton()
{
    sortButton_ = new QToolButton;
    sortButton_->setObjectName(QStringLiteral("sort"));
    sortButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The sort icon at the right end of the field.
    sortButton_->setLayoutDirection(Qt::RightToLeft);
    sortButton_->setIcon(Icons::icon(QStringLiteral("sort"), Theme::kText));
    sortButton_->setIconSize(QSize(24, 24));
    sortButton_->setPopupMode(QToolButton::InstantPopup);
    sortButton_->setAutoRaise(true);
    sortButton_->setMinimumWidth(140);
    sortButton_->setFont(Theme::font(1.1));
    sortButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    sortButton_->setToolTip(QStringLiteral("Tap to choose the order of the list: by name, "
                                           "installed ones last, or shared ones last."));
    sortMenu_ = new QMenu(sortButton_);
    sortMenu_->setLayoutDirection(Qt::LeftToRight);
    // The entries are icons alone: their tooltips name them.
    sortMenu_->setToolTipsVisible(true);
    for (const auto &entry : kSortEntries) {
        // In the open menu each entry is its icon alone.
        QAction *action = sortMenu_->addAction(
            Icons::icon(QString::fromLatin1(entry.icon), Theme::kText), QString());
        action->setObjectName(QString::fromLatin1(entry.value));
        action->setToolTip(QStringLiteral("Sort by %1").arg(QString::fromLatin1(entry.label)));
        action->setData(QString::fromLatin1(entry.value));
        connect(action, &QAction::triggered, this,
                [this, action] { pickSort(action->data().toString()); });
    }
    sortButton_->setMenu(sortMenu_);
    // The label comes from sortBy_, which must therefore be set before this method is called.
    sortButton_->setText(sortLabel(sortBy_));
    return sortButton_;
}

// Rebuilds both boxes and selects the stored filters again, since clear() drops the boxes' own
// selection. An entry carries its filter value as the item's data and its icon's address under
// UserRole + 1, for the image handler in the constructor to match.
void SetupListHeader::fillFilterMenus()
{
    ImageCache &images = ui_.images();
    const qreal ratio = devicePixelRatioF();
    const auto fill = [&](QComboBox *box, const QList<FilterEntry> &entries,
                          const QString &selected, const QString &anyLabel) {
        box->clear();
        bool found = false;
        for (const FilterEntry &entry : entries) {
            // Without its icon an entry shows its text alone, until the refill that follows the
            // icon's arrival.
            const QPixmap icon = images.scaled(entry.icon, QSize(24, 24), ratio);
            box->addItem(icon.isNull() ? QIcon() : QIcon(icon), entry.label, entry.value);
            box->setItemData(box->count() - 1, entry.icon.source, Qt::UserRole + 1);
            found = found || entry.value == selected;
        }
        // With no entries the box still offers the "any" choice. If the filter is then "some_car",
        // the box holds "ANY CAR" and "SOME_CAR", and findData() below selects index 1.
        if (entries.isEmpty())
            box->addItem(anyLabel, SetupFilter::kAny);
        // A filter that no entry names (a preferred car not listed yet) is still shown.
        if (!found && selected != SetupFilter::kAny)
            box->addItem(selected.toUpper(), selected);
        // findData() gives -1 when no item holds the value; the first item is then selected.
        box->setCurrentIndex(qMax(0, box->findData(selected)));
    };
    fill(carMenu_, ui_.icons().carEntries(), carFilter_, QStringLiteral("ANY CAR"));
    fill(trackMenu_, ui_.icons().trackEntries(), trackFilter_, QStringLiteral("ANY TRACK"));
}

// An empty value means no filter. The filter is stored before the refill, which reads it, and
// before the signal, so that listeners find the new state.
void SetupListHeader::pickCar(const QString &value)
{
    carFilter_ = value.isEmpty() ? SetupFilter::kAny : value;
    fillFilterMenus();
    emit filtersChanged();
}

void SetupListHeader::pickTrack(const QString &value)
{
    trackFilter_ = value.isEmpty() ? SetupFilter::kAny : value;
    fillFilterMenus();
    emit filtersChanged();
}

// An empty value counts as "installed". The signal goes out even when the current order is picked
// again.
void SetupListHeader::pickSort(const QString &value)
{
    sortBy_ = value.isEmpty() ? QStringLiteral("installed") : value;
    sortButton_->setText(sortLabel(sortBy_));
    emit sortChanged();
}

// Sends filtersChanged once on either path: directly when the field is already empty, otherwise
// through textChanged as the field is cleared. Both filters are reset first, so that one signal
// finds everything cleared.
void SetupListHeader::clearFilters()
{
    carFilter_ = SetupFilter::kAny;
    trackFilter_ = SetupFilter::kAny;
    fillFilterMenus();
    if (search_->text().isEmpty()) {
        emit filtersChanged();
        return;
    }
    // The field's change filters again.
    search_->clear();
}

// The sort order does not count, and the search text is not trimmed: a single space already makes
// this true.
bool SetupListHeader::isFiltering() const
{
    return !searchText_.isEmpty() || carFilter_ != SetupFilter::kAny ||
           trackFilter_ != SetupFilter::kAny;
}

// Sends no signal, so a caller whose list is already shown must refresh it itself. With the
// automatic filter off, the car filter stays as it was.
void SetupListHeader::usePreferredCar()
{
    SettingsHandler &settings = ui_.settings();
    // The loaded check stands first so that no setting is read before the settings are loaded.
    if (!settings.loaded ||
        !settings.getSetting(QStringLiteral("filter_automatically")).getValue().toBool())
        return;
    carFilter_ = settings.getSetting(QStringLiteral("preferred_car")).getValue().toString();
    fillFilterMenus();
}

// An empty text hides the note, so one method both shows and removes it.
void SetupListHeader::setOfflineNote(const QString &text)
{
    offlineNote_->setText(text);
    offlineNote_->setVisible(!text.isEmpty());
}
