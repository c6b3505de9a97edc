#include "motec.h"

#include "logic/app_state.h"
#include "widgets/navigator.h"
#include "widgets/other/motec_log.h"
#include "widgets/other/motec_log_list.h"
#include "widgets/other/motec_setup_choice.h"
#include "widgets/other/switcher.h"
#include "widgets/page_frame.h"
#include "widgets/theme.h"
#include "widgets/title_general.h"

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QColor kOrange{0xFF, 0x98, 0x00};

} // namespace

struct MoTec::Refresh {
    QPointer<MoTec> page;
    void operator()() const
    {
        if (page)
            page->redraw();
    }
};

MoTec::MoTec(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("/motec"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new PageFrame;
    QPointer<MoTec> self(this);
    bar_ = new TitleGeneral(VP::MoTec, [self] {
        if (self)
            self->redraw();
    });
    // The bar's reload marks the logs the service lists without a rescan.
    connect(bar_, &TitleGeneral::refreshed, this, &MoTec::redraw);
    frame->setTopBar(bar_);
    list_ = new MotecLogListView([this](const MotecLogPtr &log) { return tileFor(log); });
    frame->setBody(list_);
    layout->addWidget(frame);

    // Only the newest MoTeC page is told of rescans.
    auto &callbacks = AppState::current().local.updateFunctions;
    callbacks.clear();
    callbacks.append(Refresh{self});
    logs_ = AppState::current().motec.motecLogs;
    list_->setLogs(logs_);
}

MoTec::~MoTec()
{
    if (!AppState::exists())
        return;
    auto &callbacks = AppState::current().local.updateFunctions;
    callbacks.removeIf([this](const std::function<void()> &callback) {
        const Refresh *refresh = callback.target<Refresh>();
        return refresh && (!refresh->page || refresh->page == this);
    });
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
    logs_ = AppState::current().motec.motecLogs;
    list_->setLogs(logs_);
}

void MoTec::associate(const MotecLogPtr &log)
{
    if (auto *nav = Navigator::of(this))
        MotecSetupChoice::open(*nav, log);
}

QWidget *MoTec::tileFor(const MotecLogPtr &log)
{
    Switcher *tile;
    if (log->setupId) {
        tile = new Switcher(
            {.text = QStringLiteral("Done"), .selected = false, .color = Theme::kGreen});
    } else {
        QPointer<MoTec> self(this);
        tile = new Switcher({.text = QStringLiteral("Associate & Upload"),
                             .selected = false,
                             .onTap =
                                 [self, log] {
                                     if (self)
                                         self->associate(log);
                                 },
                             .color = kOrange});
    }
    tile->setObjectName(QStringLiteral("motecTile"));
    tile->setFixedSize(kTileWidth, 64);
    return tile;
}
