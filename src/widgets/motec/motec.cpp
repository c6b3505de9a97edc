/*
 * Builds the logs page and keeps its cards, lap figures and empty view in step with the watched
 * log list. The constructor and redraw() take the shared list, show it through showLogs() and
 * start readFigures(); when the figures arrive they go to the list view, and showLogs() runs again
 * if the order or the filter depends on them. showLogs() applies both and hands the count to
 * showEmptyState(), which picks the page of the stack. logs_ must be set before showLogs() is
 * called. Callbacks that may come after the page is gone hold it through a QPointer.
 */
#include "motec.h"

#include "general/network_gateway.h"
#include "general/start_chain.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "logic/settings_handler.h"
#include "widgets/controls/icons.h"
#include "widgets/controls/labels.h"
#include "widgets/controls/switcher.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/page_frame.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/title_general.h"
#include "widgets/frame/ui_state.h"
#include "widgets/motec/lap_chart.h"
#include "widgets/motec/motec_card.h"
#include "widgets/motec/motec_log_list_view.h"
#include "widgets/motec/motec_setup_choice.h"
#include "widgets/setups/setup_actions.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

const QColor kOrange{0xFF, 0x98, 0x00};

} // namespace

const QString MoTec::kMinimumLapsKey = QStringLiteral("motec_min_laps");

MoTec::MoTec(UiState &ui, QWidget *parent) : QWidget(parent), ui_(ui)
{
    setObjectName(QStringLiteral("/motec"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new PageFrame;
    QPointer<MoTec> self(this);
    bar_ = new TitleGeneral(ui_, VP::MoTec, [self] {
        if (self)
            self->redraw();
    });
    frame->setTopBar(bar_);
    list_ = new MotecLogListView(ui_, [this](const MotecLogPtr &log) { return tileFor(log); });
    connect(list_, &MotecLogListView::figuresTapped, this, &MoTec::showLapChart);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 10, 20, 0);
    header->setSpacing(10);
    header->addStretch();
    auto *sortLabel = new QLabel(QStringLiteral("Sort by"));
    sortLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(Theme::kSecondaryText.name(QColor::HexArgb)));
    header->addWidget(sortLabel);
    orderMenu_ = new QComboBox;
    orderMenu_->setObjectName(QStringLiteral("motecOrder"));
    orderMenu_->setAccessibleName(QStringLiteral("Sort by"));
    orderMenu_->addItem(QStringLiteral("Date"), int(Order::Date));
    orderMenu_->addItem(QStringLiteral("Best lap"), int(Order::BestLap));
    orderMenu_->setMinimumWidth(140);
    orderMenu_->setCursor(Qt::PointingHandCursor);
    // The activated signal comes from the user's choice alone, so setOrder() can set the menu's
    // index without being called again.
    connect(orderMenu_, &QComboBox::activated, this,
            [this](int index) { setOrder(Order(orderMenu_->itemData(index).toInt())); });
    header->addWidget(orderMenu_);
    column->addLayout(header);
    stack_ = new QStackedWidget;
    stack_->addWidget(list_);
    stack_->addWidget(buildEmptyView());
    column->addWidget(stack_, 1);
    frame->setBody(body);
    layout->addWidget(frame);

    // Every change of the logs: a new log adds its card, an upload the service took turns
    // its card to "Done"; the other cards stay as they are.
    connect(&ui_.local(), &LocalManager::motecLogsChanged, this, &MoTec::redraw);
    // A scan settles the folders: the empty view names what was found.
    connect(&ui_.local(), &LocalManager::setupsScanned, this, [this] {
        if (!isClosed())
            showLogs();
    });
    // An upload waits while the service cannot be reached: the tiles say so.
    connect(&ui_.actions(), &SetupActions::availabilityChanged, this, [this] {
        if (!isClosed())
            list_->redraw();
    });
    // The setting of the fewest laps may change while the page is open.
    connect(&ui_.settings(), &SettingsHandler::changed, this, [this] {
        if (!isClosed())
            showLogs();
    });
    // The cards are shown first and get their figures later, so a slow read does not hold up the
    // page.
    logs_ = ui_.local().motecLogs();
    showLogs();
    startChain(readFigures(), "MoTec::readFigures");
}

bool MoTec::isClosed() const
{
    // A closed page waits hidden for its deletion; its navigator no longer holds it.
    const Navigator *nav = Navigator::of(this);
    // Without a navigator, as during construction, the page counts as open.
    return nav && !nav->entryOf(this);
}

void MoTec::redraw()
{
    if (isClosed())
        return;
    // Takes the list anew instead of trusting the held pointer, and reads the figures again
    // because added logs have none yet.
    logs_ = ui_.local().motecLogs();
    showLogs();
    startChain(readFigures(), "MoTec::readFigures");
}

const QHash<QString, std::optional<LapSummary>> &MoTec::figures() const
{
    return list_->figures();
}

// A missing setting, a value that is no number and a negative one all give 0, which hides nothing.
int MoTec::minimumLaps() const
{
    SettingsHandler &settings = ui_.settings();
    for (const Setting &s : settings.settings)
        if (s.key == kMinimumLapsKey)
            return std::max(0, s.value.toString().toInt());
    return 0;
}

void MoTec::setOrder(Order order)
{
    order_ = order;
    // Keeps the menu right when the order is set from code; it looks up the item by its data, so
    // the items may change places.
    orderMenu_->setCurrentIndex(orderMenu_->findData(int(order)));
    showLogs();
}

void MoTec::showLogs()
{
    const int fewest = minimumLaps();
    // Neither order nor filter needs figures here, so the shared list itself goes to the view,
    // uncopied.
    if (order_ == Order::Date && fewest == 0) {
        list_->setLogs(logs_);
        showEmptyState(logs_->size());
        return;
    }
    const auto &known = list_->figures();
    // Tells three cases apart: a null pointer means not read yet, a pointer to an empty optional
    // means read without a result, otherwise the laps are there. The pointers lead into the view's
    // hash, so they must not be kept beyond a change of it.
    auto figuresOf = [&known](const MotecLogPtr &log) -> const std::optional<LapSummary> * {
        if (!log || !log->path)
            return nullptr;
        const auto it = known.constFind(*log->path);
        return it == known.cend() ? nullptr : &*it;
    };
    // A list of its own, since filtering or sorting logs_ would change the watch's list.
    auto shown = std::make_shared<MotecLogList>();
    for (const MotecLogPtr &log : *logs_) {
        const std::optional<LapSummary> *figures = figuresOf(log);
        // A log whose figures are still being read stays until they are known.
        if (fewest > 0 && figures && (!*figures || (*figures)->timedLaps() < fewest))
            continue;
        shown->append(log);
    }
    if (order_ == Order::BestLap) {
        // The largest number stands for "no best lap", which puts such logs, and those still being
        // read, after all real times.
        auto bestOf = [&](const MotecLogPtr &log) {
            const std::optional<LapSummary> *figures = figuresOf(log);
            return figures && *figures && (*figures)->hasBest()
                       ? (*figures)->bestMs
                       : std::numeric_limits<qint64>::max();
        };
        // Stable: logs of the same best time, and those without one, stay newest first.
        std::stable_sort(
            shown->begin(), shown->end(),
            [&](const MotecLogPtr &a, const MotecLogPtr &b) { return bestOf(a) < bestOf(b); });
    }
    list_->setLogs(shown);
    showEmptyState(shown->size());
}

QWidget *MoTec::buildEmptyView()
{
    empty_ = new QWidget;
    empty_->setObjectName(QStringLiteral("empty"));
    auto *column = new QVBoxLayout(empty_);
    column->setContentsMargins(40, 0, 40, 0);
    column->setSpacing(16);
    column->addStretch();
    emptyText_ = Labels::plain(QString(), 1.7);
    emptyText_->setObjectName(QStringLiteral("emptyText"));
    emptyText_->setAlignment(Qt::AlignCenter);
    column->addWidget(emptyText_);
    emptyHint_ = Labels::plain(QString(), 1.1, Theme::kSecondaryText);
    emptyHint_->setObjectName(QStringLiteral("emptyHint"));
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(emptyHint_);
    emptySettings_ = new QPushButton(QStringLiteral("Open Settings"));
    emptySettings_->setObjectName(QStringLiteral("openSettings"));
    emptySettings_->setIcon(Icons::icon(QStringLiteral("gear"), Theme::kText));
    emptySettings_->setCursor(Qt::PointingHandCursor);
    connect(emptySettings_, &QPushButton::clicked, this, [this] {
        const QPointer<MoTec> self(this);
        // The callback may run long after this click, so it checks that the page still exists.
        if (ui_.showSettings)
            ui_.showSettings(this, [self] {
                if (self)
                    self->redraw();
            });
    });
    column->addWidget(emptySettings_, 0, Qt::AlignHCenter);
    column->addStretch();
    return empty_;
}

// The count is the one after filtering. When it is 0 the text names one of three reasons: no MoTeC
// folder, a folder without logs, or logs that the fewest-laps setting hides all together.
void MoTec::showEmptyState(qsizetype shown)
{
    if (shown > 0) {
        stack_->setCurrentWidget(list_);
        return;
    }
    const LocalManager &local = ui_.local();
    bool noFolder = false;
    if (local.motecFolder()) {
        if (logs_->isEmpty()) {
            emptyText_->setText(QStringLiteral("No MoTeC logs yet"));
            emptyHint_->setText(QStringLiteral("The logs the game writes into %1 show here as "
                                               "they appear.")
                                    .arg(QDir::toNativeSeparators(*local.motecFolder())));
        } else {
            emptyText_->setText(QStringLiteral("No log has %1 timed laps").arg(minimumLaps()));
            emptyHint_->setText(QStringLiteral("The setting \"Fewest laps of a MoTeC log\" "
                                               "hides the shorter ones."));
        }
    } else {
        noFolder = true;
        emptyText_->setText(QStringLiteral("No MoTeC folder found"));
        if (local.setupsFolder()) {
            // A Setups folder "D:/Game/Setups/" gives "D:/Game/MoTeC". cleanPath drops the
            // trailing slash; with it, dir() would give the Setups folder itself instead of its
            // parent.
            const QString looked =
                QDir::toNativeSeparators(QFileInfo(QDir::cleanPath(*local.setupsFolder()))
                                             .dir()
                                             .filePath(QStringLiteral("MoTeC")));
            emptyHint_->setText(
                QStringLiteral("Tuneshelf looks for it beside the Setups folder, at %1. "
                               "The game makes it when it writes its first MoTeC log: "
                               "press refresh then. If the game keeps its folders "
                               "elsewhere, set the Setup folder in the settings.")
                    .arg(looked));
        } else {
            emptyHint_->setText(QStringLiteral("Tuneshelf looks for it beside the game's Setups "
                                               "folder, which was not found. Set the Setup "
                                               "folder in the settings."));
        }
    }
    // Only the missing folder calls for the button; the other two cases hide it again.
    emptySettings_->setVisible(noFolder);
    stack_->setCurrentWidget(empty_);
}

QCoro::Task<void> MoTec::readFigures()
{
    // The ticket of this read. If read 5 is waiting when a redraw starts read 6, reads_ is 6 by
    // the time 5 comes back, and its result is dropped.
    const quint64 read = ++reads_;
    // The paths are copied out before the wait, because logs_ may be replaced or refilled during
    // it. Logs without a path cannot be read and are skipped.
    QStringList paths;
    for (const MotecLogPtr &log : *logs_)
        if (log && log->path)
            paths << *log->path;
    // The page may be deleted during the wait, so self has to be tested before any member, reads_
    // included, is touched.
    const QPointer<MoTec> self(this);
    auto summaries = co_await ui_.local().lapSummaries().summariesOf(std::move(paths));
    // A later read, or the page's end, makes this one moot.
    if (!self || read != reads_)
        co_return;
    // Must come before showLogs(), which takes the figures from the list view.
    list_->setFigures(std::move(summaries));
    // By date and without a minimum, figures change neither the choice nor the order of the cards.
    if (order_ != Order::Date || minimumLaps() > 0)
        showLogs();
    // Comes after the cards are in their final order; a dropped read does not emit it.
    emit figuresRead();
}

void MoTec::showLapChart(const MotecLogPtr &log)
{
    Navigator *nav = Navigator::of(this);
    if (!nav || !log || !log->path)
        return;
    // Figures that are not read yet, that hold no summary or that have no timed lap open nothing.
    const auto it = list_->figures().constFind(*log->path);
    if (it == list_->figures().cend() || !*it || (*it)->timedLaps() == 0)
        return;
    // The chart keeps its own copy of the summary, so a later read that replaces the figures does
    // not disturb an open dialog.
    LapChart::open(*nav, **it,
                   QStringLiteral("%1 \u00B7 %2 \u00B7 %3")
                       .arg(log->getHumanTrack(), log->getHumanCar(), log->getHumanName()));
}

void MoTec::associate(const MotecLogPtr &log)
{
    if (auto *nav = Navigator::of(this))
        MotecSetupChoice::open(ui_, *nav, log);
}

QWidget *MoTec::tileFor(const MotecLogPtr &log)
{
    Switcher *tile;
    // A log with a setup id is done: its tile gets no tap handler, so it cannot start a second
    // upload.
    if (log->setupId) {
        tile = new Switcher({.text = QStringLiteral("Done"),
                             .selected = false,
                             .color = Theme::kGreen,
                             .tip = QStringLiteral("Uploaded with the setup it was driven with.")});
    } else {
        QPointer<MoTec> self(this);
        // The upload needs the service.
        const QString unavailable = ui_.gateway().offline() ? SetupActions::kOfflineTip : QString();
        // The offline state is read once, as the tile is made, so a change of it shows only on a
        // newly made tile. The handler holds the log by its shared pointer, which keeps it alive
        // even if the list drops it.
        tile = new Switcher({.text = QStringLiteral("Associate & Upload"),
                             .selected = false,
                             .onTap =
                                 [self, log] {
                                     if (self)
                                         self->associate(log);
                                 },
                             .color = kOrange,
                             .unavailable = unavailable,
                             .tip = QStringLiteral("Tap to choose the setup you drove with "
                                                   "and upload this log.")});
    }
    tile->setObjectName(QStringLiteral("motecTile"));
    tile->setFixedSize(kTileWidth, 64);
    return tile;
}
