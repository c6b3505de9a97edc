#include "my_setups.h"

#include "general/debug_log.h"
#include "logic/access_handler.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "logic/settings_handler.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/navigator.h"
#include "widgets/other/badge_row.h"
#include "widgets/other/setup_share_window.h"
#include "widgets/other/setup_widget_card.h"
#include "widgets/other/version_notice.h"
#include "widgets/page_frame.h"
#include "widgets/setup_list.h"
#include "widgets/short_message.h"
#include "widgets/snack_bar.h"
#include "widgets/theme.h"
#include "widgets/title_general.h"
#include "widgets/ui_state.h"
#include "widgets/undo_snack_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct SortEntry {
    const char *icon;
    const char *label;
    const char *value;
};
constexpr SortEntry kSortEntries[] = {{"share", "Shared", "shared"},
                                      {"install_desktop", "Installed", "installed"},
                                      {"abc", "Name", "name"}};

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

MySetupView::MySetupView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("/mysetups"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame;
    const QPointer<MySetupView> self(this);
    bar_ = new TitleGeneral(VP::MySetups, [self] {
        if (self)
            self->onSettingsClosed();
    });
    frame_->setTopBar(bar_);
    layout->addWidget(frame_);

    // The body: the list and the drop hint on top of each other, one of them shown.
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("dropTarget"));
    body_->setAcceptDrops(true);
    body_->installEventFilter(this);
    auto *stack = new QStackedLayout(body_);
    stack->setStackingMode(QStackedLayout::StackAll);
    content_ = buildContent();
    hint_ = buildDropHint();
    stack->addWidget(content_);
    stack->addWidget(hint_);
    hint_->hide();
    content_->show();
    frame_->setBody(body_);

    fade_.setDuration(kFadeMs);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { applyFade(); });
    connect(&fade_, &QVariantAnimation::finished, this, [this] { applyFade(); });

    importLock_.setSingleShot(true);
    importLock_.setInterval(kImportLockMs);
    connect(&importLock_, &QTimer::timeout, this, [this] { importBusy_ = false; });

    connect(&UiState::current().images(), &ImageCache::finished, this, [this](const QString &url) {
        bool shown = false;
        for (QComboBox *box : {carMenu_, trackMenu_})
            for (int i = 0; i < box->count(); ++i)
                shown = shown || box->itemData(i, Qt::UserRole + 1).toString() == url;
        if (shown)
            fillFilterMenus();
    });

    // Creating the page: the preferred car, the list, the version check.
    SettingsHandler &settings = SettingsHandler::instance();
    if (settings.loaded &&
        settings.getSetting(QStringLiteral("filter_automatically")).getValue().toBool())
        carFilter_ = settings.getSetting(QStringLiteral("preferred_car")).getValue().toString();
    fillFilterMenus();
    filterUpdate();
    redraw();
    prepareSearch();
    VersionNotice::check(this);
}

void MySetupView::prepareSearch()
{
    // A step at a time while the program is idle, so that the first keystroke finds the
    // search texts built.
    QTimer::singleShot(0, this, [this] {
        if (filter_.prepare(DataHandler::allSetups(), kPrepareStep))
            prepareSearch();
    });
}

QWidget *MySetupView::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 8, 0);
    column->setSpacing(0);

    heading_ = new QLabel(QStringLiteral("Meine Setups"));
    heading_->setObjectName(QStringLiteral("heading"));
    heading_->setFont(Theme::font(1.7));
    column->addWidget(heading_);

    auto *controls = new QWidget;
    controls->setFixedHeight(100);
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
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        searchText_ = text;
        filterUpdate();
        redraw();
    });
    row->addWidget(search_, 1);

    carMenu_ = new QComboBox;
    carMenu_->setObjectName(QStringLiteral("carFilter"));
    trackMenu_ = new QComboBox;
    trackMenu_->setObjectName(QStringLiteral("trackFilter"));
    for (QComboBox *box : {carMenu_, trackMenu_}) {
        frameless(box);
        row->addWidget(box);
    }
    connect(carMenu_, &QComboBox::activated, this,
            [this](int index) { pickCar(carMenu_->itemData(index).toString()); });
    connect(trackMenu_, &QComboBox::activated, this,
            [this](int index) { pickTrack(trackMenu_->itemData(index).toString()); });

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
    sortMenu_ = new QMenu(sortButton_);
    sortMenu_->setLayoutDirection(Qt::LeftToRight);
    for (const auto &entry : kSortEntries) {
        // In the open menu each entry is its icon alone.
        QAction *action = sortMenu_->addAction(
            Icons::icon(QString::fromLatin1(entry.icon), Theme::kText), QString());
        action->setObjectName(QString::fromLatin1(entry.value));
        action->setToolTip(QString::fromLatin1(entry.label));
        action->setData(QString::fromLatin1(entry.value));
        connect(action, &QAction::triggered, this, [this, action] {
            const QString value = action->data().toString();
            pickSort(value.isEmpty() ? QStringLiteral("installed") : value);
        });
    }
    sortButton_->setMenu(sortMenu_);
    sortButton_->setText(sortLabel(sortBy_));
    row->addWidget(sortButton_);
    column->addWidget(controls);

    list_ = new SetupListView(
        {.makeTrailing = [] { return new BadgeRow; },
         .bindTrailing =
             [this](QWidget *trailing, const SetupPtr &setup, bool animate) {
                 bindBadges(static_cast<BadgeRow *>(trailing), setup, animate);
             },
         .highlighted = [](const Setup &setup) { return DataHandler::isOnline(setup); }});
    list_->setObjectName(QStringLiteral("list"));
    column->addWidget(list_, 1);
    return content;
}

void MySetupView::fillFilterMenus()
{
    ImageCache &images = UiState::current().images();
    const qreal ratio = devicePixelRatioF();
    const auto fill = [&](QComboBox *box, const QList<FilterEntry> &entries,
                          const QString &selected, const QString &anyLabel) {
        box->clear();
        bool found = false;
        for (const FilterEntry &entry : entries) {
            const QPixmap icon = images.scaled(entry.icon, QSize(24, 24), ratio);
            box->addItem(icon.isNull() ? QIcon() : QIcon(icon), entry.label, entry.value);
            box->setItemData(box->count() - 1, entry.icon.source, Qt::UserRole + 1);
            found = found || entry.value == selected;
        }
        if (entries.isEmpty())
            box->addItem(anyLabel, SetupFilter::kAny);
        // A filter that no entry names (a preferred car not listed yet) is still shown.
        if (!found && selected != SetupFilter::kAny)
            box->addItem(selected.toUpper(), selected);
        box->setCurrentIndex(qMax(0, box->findData(selected)));
    };
    fill(carMenu_, DataHandler::carEntries(), carFilter_, QStringLiteral("ANY CAR"));
    fill(trackMenu_, DataHandler::trackEntries(), trackFilter_, QStringLiteral("ANY TRACK"));
}

void MySetupView::pickCar(const QString &value)
{
    carFilter_ = value.isEmpty() ? SetupFilter::kAny : value;
    fillFilterMenus();
    filterUpdate();
    redraw();
}

void MySetupView::pickTrack(const QString &value)
{
    trackFilter_ = value.isEmpty() ? SetupFilter::kAny : value;
    fillFilterMenus();
    filterUpdate();
    redraw();
}

void MySetupView::pickSort(const QString &value)
{
    sortBy_ = value.isEmpty() ? QStringLiteral("installed") : value;
    sortButton_->setText(sortLabel(sortBy_));
    redraw();
}

void MySetupView::filterUpdate()
{
    shownSetups_ =
        filter_.filter(DataHandler::allSetups(), searchText_, carFilter_, trackFilter_, sortBy_);
    shownSortedBy_ = sortBy_;
}

void MySetupView::redraw()
{
    // filterUpdate gives the list sorted already; a new sort order sorts it here.
    if (shownSortedBy_ != sortBy_) {
        SetupFilter::sort(shownSetups_, sortBy_);
        shownSortedBy_ = sortBy_;
    }
    list_->setSetups(shownSetups_);
}

void MySetupView::onSettingsClosed()
{
    filterUpdate();
    redraw();
}

BadgeRow *MySetupView::badgesFor(const Setup &setup) const
{
    SetupCard *card = list_->cardFor(setup);
    return card ? static_cast<BadgeRow *>(card->trailing()) : nullptr;
}

void MySetupView::bindBadges(BadgeRow *row, const SetupPtr &setup, bool animate)
{
    using Kind = BadgeRow::Slot::Kind;
    const QPointer<MySetupView> self(this);
    const bool other = DataHandler::isOther(*setup);
    const bool online = DataHandler::isOnline(*setup);
    const bool local = DataHandler::isLocal(*setup);
    std::array<BadgeRow::Slot, 3> cells;

    if (!other) {
        cells[0].kind = Kind::Tile;
        if (online)
            cells[0].tile = {.text = QStringLiteral("SAVED"),
                             .onTap =
                                 [self, setup] {
                                     if (self)
                                         self->takeOfflineSetup(setup);
                                 },
                             .icon = QStringLiteral("cloud"),
                             .color = Theme::kGreen};
        else
            cells[0].tile = {.text = QStringLiteral("LOCAL"),
                             .onTap =
                                 [self, setup] {
                                     if (self)
                                         self->uploadSetup(setup);
                                 },
                             .icon = QStringLiteral("cloud_off"),
                             .color = Theme::kPrimary};
    }

    if (other) {
        cells[1].kind = Kind::SharedBy;
        cells[1].user = setup->username.value_or(QStringLiteral("unknown"));
    } else if (online) {
        cells[1].kind = Kind::Tile;
        cells[1].tile = {.text = setup->borrowingPolicy.toUpper(),
                         .selected = DataHandler::isShared(*setup),
                         .onTap =
                             [self, setup] {
                                 if (self)
                                     self->shareSetup(setup);
                             },
                         .icon = QStringLiteral("share"),
                         .color = Theme::kGreen,
                         .unselectedColor = Theme::kPrimary};
    } else {
        cells[1].kind = Kind::Tile;
        cells[1].tile = {.text = QStringLiteral("UNAVAILABLE"),
                         .icon = QStringLiteral("share"),
                         .color = Theme::kGrey};
    }

    cells[2].kind = Kind::Tile;
    cells[2].tile = {.text = local ? QStringLiteral("INSTALLED") : QStringLiteral("NOT INSTALLED"),
                     .selected = local,
                     .onTap =
                         [self, setup, local] {
                             if (!self)
                                 return;
                             if (local)
                                 self->uninstall(setup);
                             else
                                 self->installSetup(setup);
                         },
                     .icon = QStringLiteral("install_desktop"),
                     .color = Theme::kGreen,
                     .unselectedColor = Theme::kGrey};
    row->setSlots(std::move(cells), animate);
}

void MySetupView::showMessage(const QString &text)
{
    ShortMessage::show(Navigator::of(this), text);
}

QCoro::Task<void> MySetupView::updateSetupCache()
{
    QPointer<MySetupView> self(this);
    QPointer<Navigator> nav = Navigator::of(this);
    try {
        DataHandler::InitOptions options{.showRefreshing = [nav]() -> std::function<void()> {
            return nav ? SnackBar::showRefreshing(nav) : std::function<void()>{};
        }};
        co_await DataHandler::init(std::move(options));
    } catch (const std::exception &e) {
        dlog(QStringLiteral("the reload ended with an error: %1").arg(e.what()));
    }
    if (!self)
        co_return;
    filter_.forget();
    fillFilterMenus();
    filterUpdate();
    redraw();
    prepareSearch();
}

QCoro::Task<void> MySetupView::uploadSetup(SetupPtr setup)
{
    QPointer<MySetupView> self(this);
    const bool ok = co_await DataHandler::uploadSetup(*setup);
    if (!self)
        co_return;
    if (!ok)
        showMessage(QStringLiteral("Could not publish %1").arg(setup->getHumanName()));
    co_await updateSetupCache();
}

QCoro::Task<void> MySetupView::takeOfflineSetup(SetupPtr setup)
{
    QPointer<MySetupView> self(this);
    const bool ok = co_await DataHandler::takeOfflineSetup(*setup);
    if (!self)
        co_return;
    if (!ok)
        showMessage(QStringLiteral("Could not take %1 offline").arg(setup->getHumanName()));
    co_await updateSetupCache();
}

void MySetupView::shareSetup(SetupPtr setup)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    const QPointer<MySetupView> self(this);
    SetupShareWindow::open(*nav, std::move(setup), [self] {
        if (self)
            self->updateSetupCache();
    });
}

QCoro::Task<void> MySetupView::installSetup(SetupPtr setup)
{
    QPointer<MySetupView> self(this);
    const InstallResult result = co_await LocalManager().installSetup(*setup);
    if (!self)
        co_return;
    UndoSnackBar::showInstalled(Navigator::of(this), *setup, result);
    co_await updateSetupCache();
}

QCoro::Task<void> MySetupView::uninstall(SetupPtr setup)
{
    QPointer<MySetupView> self(this);
    const UninstallResult result = co_await LocalManager().uninstall(*setup);
    if (!self)
        co_return;
    UndoSnackBar::showUninstalled(Navigator::of(this), *setup, result, [self] {
        if (self)
            self->updateSetupCache();
    });
    co_await updateSetupCache();
}
