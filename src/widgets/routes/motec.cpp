#include "motec.h"

#include "general/network_gateway.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "widgets/navigator.h"
#include "widgets/other/motec_log.h"
#include "widgets/other/motec_log_list.h"
#include "widgets/other/motec_setup_choice.h"
#include "widgets/other/switcher.h"
#include "widgets/page_frame.h"
#include "widgets/setup_actions.h"
#include "widgets/theme.h"
#include "widgets/title_general.h"
#include "widgets/ui_state.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

const QColor kOrange{0xFF, 0x98, 0x00};

} // namespace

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
    frame->setBody(list_);
    layout->addWidget(frame);

    // Every change of the logs: a new log adds its card, an upload the service took turns
    // its card to "Done"; the other cards stay as they are.
    connect(&ui_.local(), &LocalManager::motecLogsChanged, this, &MoTec::redraw);
    // An upload waits while the service cannot be reached: the tiles say so.
    connect(&ui_.actions(), &SetupActions::availabilityChanged, this, [this] {
        if (!isClosed())
            list_->redraw();
    });
    logs_ = ui_.local().motecLogs();
    list_->setLogs(logs_);
}

bool MoTec::isClosed() const
{
    // A closed page waits hidden for its deletion; its navigator no longer holds it.
    const Navigator *nav = Navigator::of(this);
    return nav && !nav->entryOf(this);
}

void MoTec::redraw()
{
    if (isClosed())
        return;
    logs_ = ui_.local().motecLogs();
    list_->setLogs(logs_);
}

void MoTec::associate(const MotecLogPtr &log)
{
    if (auto *nav = Navigator::of(this))
        MotecSetupChoice::open(ui_, *nav, log);
}

QWidget *MoTec::tileFor(const MotecLogPtr &log)
{
    Switcher *tile;
    if (log->setupId) {
        tile = new Switcher(
            {.text = QStringLiteral("Done"), .selected = false, .color = Theme::kGreen});
    } else {
        QPointer<MoTec> self(this);
        // The upload needs the service.
        const QString unavailable = ui_.gateway().offline() ? SetupActions::kOfflineTip : QString();
        tile = new Switcher({.text = QStringLiteral("Associate & Upload"),
                             .selected = false,
                             .onTap =
                                 [self, log] {
                                     if (self)
                                         self->associate(log);
                                 },
                             .color = kOrange,
                             .unavailable = unavailable});
    }
    tile->setObjectName(QStringLiteral("motecTile"));
    tile->setFixedSize(kTileWidth, 64);
    return tile;
}
