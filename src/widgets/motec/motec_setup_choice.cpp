/*
 * Offers the setups that fit a log's car and track and hands the chosen one on to the
 * confirmation. The constructor takes the matching setups from the catalogue once, so setups added
 * later do not appear in an open dialog. The list view obtains a trailing widget for its cards and
 * has it bound to a setup through bindTrailing(), which tells the user's own setups from those of
 * others. A tap on the tile of another user's setup runs select(), which closes this dialog before
 * the next one opens.
 */
#include "motec_setup_choice.h"

#include "logic/data_handler.h"
#include "widgets/controls/switcher.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"
#include "widgets/motec/motec_confirmation.h"
#include "widgets/setups/setup_card.h"
#include "widgets/setups/setup_list_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QLabel *text(const QString &s, double scale, Qt::Alignment alignment)
{
    auto *label = new QLabel(s);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(scale));
    label->setAlignment(alignment);
    return label;
}

} // namespace

// At the right end of a card: "YOUR SETUP" for the user's own setups; "Shared by" with the
// sharer's name and the "Select" tile for the others'. Cards are reused for other rows, so
// it holds both and shows one.
class MotecSetupChoice::Trailing : public QWidget {
public:
    Trailing()
    {
        setFixedWidth(kTrailingWidth);
        stack_ = new QStackedLayout(this);
        own_ = text(QStringLiteral("YOUR SETUP"), 1.3, Qt::AlignCenter);
        own_->setObjectName(QStringLiteral("yourSetup"));
        stack_->addWidget(own_);

        other_ = new QWidget;
        auto *row = new QHBoxLayout(other_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *sharer = new QWidget;
        auto *texts = new QVBoxLayout(sharer);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        texts->addStretch();
        auto *sharedBy = text(QStringLiteral("Shared by"), 1.0, Qt::AlignCenter);
        sharedBy->setObjectName(QStringLiteral("sharedBy"));
        texts->addWidget(sharedBy);
        user_ = text(QString(), 1.3, Qt::AlignCenter);
        user_->setObjectName(QStringLiteral("username"));
        texts->addWidget(user_);
        texts->addStretch();
        row->addWidget(sharer, 1);
        // The tile has no action yet; showOther() supplies the one for the setup it is bound to.
        select_ = new Switcher({.text = QStringLiteral("Select"),
                                .selected = false,
                                .color = Theme::kGreen,
                                .tip = QStringLiteral("Tap to upload the log with this setup.")});
        select_->setFixedHeight(56);
        // Ignoring the tile's own width hint leaves the sharing to the equal stretch factors:
        // about 100 of the 200 pixels for each half, unless the name beside it needs more.
        select_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(select_, 1);
        stack_->addWidget(other_);
    }

    void showOwn() { stack_->setCurrentWidget(own_); }
    void showOther(const QString &user, std::function<void()> onSelect)
    {
        user_->setText(user);
        // Only the action is exchanged; text, colour and tip are taken over from the present
        // parameters. It has to be set at each binding, or a reused tile would still select the
        // setup of its former row.
        Switcher::Params params = select_->params();
        params.onTap = std::move(onSelect);
        select_->setParams(std::move(params), false);
        stack_->setCurrentWidget(other_);
    }
    // The page in front tells whether another user's setup is bound, so no separate flag has to be
    // kept in step.
    Switcher *selectTile() const { return stack_->currentWidget() == other_ ? select_ : nullptr; }

private:
    QStackedLayout *stack_;
    QLabel *own_;
    QWidget *other_;
    QLabel *user_;
    Switcher *select_;
};

// The candidates are looked up with log_, because the parameter has already been moved from by
// then. This relies on ui_ and log_ being declared before setups_ in the class, and the log must
// not be null.
MotecSetupChoice::MotecSetupChoice(UiState &ui, MotecLogPtr log, QWidget *parent)
    : QWidget(parent), ui_(ui), log_(std::move(log)), setups_(candidates(ui_, *log_))
{
    setObjectName(QStringLiteral("motecSetupChoice"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 16, 8, 8);
    layout->setSpacing(10);
    auto *heading = text(QStringLiteral("Select the Setup you've used during this session."), 1.5,
                         Qt::AlignCenter);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setWordWrap(true);
    layout->addWidget(heading);

    // The cast in bindTrailing holds because makeTrailing creates nothing but Trailing widgets;
    // another kind of widget there would need a change in selectTile() as well.
    list_ = new SetupListView(ui_, {.makeTrailing = [] { return new Trailing; },
                                    .bindTrailing =
                                        [this](QWidget *trailing, const SetupPtr &setup, bool) {
                                            bindTrailing(static_cast<Trailing *>(trailing), setup);
                                        },
                                    .highlighted = [](const Setup &) { return true; }});
    list_->setObjectName(QStringLiteral("setups"));
    list_->viewport()->setAutoFillBackground(false);
    layout->addWidget(list_, 1);
    if (setups_.isEmpty()) {
        // Without a word the empty dialog would look like one that failed to load.
        auto *none = text(QStringLiteral("There is no setup of the %1 at %2 in your library or "
                                         "on the marketplace.")
                              .arg(log_->getHumanCar(), log_->getHumanTrack()),
                          1.0, Qt::AlignCenter);
        none->setObjectName(QStringLiteral("noSetups"));
        none->setWordWrap(true);
        // The heading is item 0 of the layout, so the gap becomes item 1 and the message item 2,
        // ahead of the hidden list.
        layout->insertSpacing(1, 24);
        layout->insertWidget(2, none);
        list_->hide();
    }
    list_->setSetups(SetupRows(setups_));
}

MotecSetupChoice *MotecSetupChoice::open(UiState &ui, Navigator &navigator, MotecLogPtr log)
{
    auto *dialog = new MotecSetupChoice(ui, std::move(log));
    navigator.showDialog(dialog, {.name = QStringLiteral("motec-setups"), .size = kSize});
    return dialog;
}

SetupList MotecSetupChoice::candidates(UiState &ui, const Motec_log &log)
{
    SetupList out;
    // Null entries are skipped, and both the track and the car string have to be equal to the
    // log's; a match on one alone does not count.
    for (const SetupPtr &setup : ui.catalogue().allSetups())
        if (setup && setup->track == log.track && setup->getCarString() == log.car)
            out << setup;
    return out;
}

QList<SetupCard *> MotecSetupChoice::cards() const
{
    return list_->visibleCards();
}

Switcher *MotecSetupChoice::selectTile(int index) const
{
    if (index < 0 || index >= setups_.size())
        return nullptr;
    // The index counts in setups_, not among the cards in view, so a valid index still gives null
    // while its row is scrolled out.
    SetupCard *card = list_->cardFor(*setups_[index]);
    return card ? static_cast<Trailing *>(card->trailing())->selectTile() : nullptr;
}

void MotecSetupChoice::bindTrailing(Trailing *trailing, const SetupPtr &setup)
{
    if (!ui_.catalogue().isOther(*setup)) {
        trailing->showOwn();
        return;
    }
    // The handler is stored in the tile, so it holds the setup by value and reaches the dialog
    // through a guarded pointer. A setup without a user name is shown as shared by "unknown".
    QPointer<MotecSetupChoice> self(this);
    trailing->showOther(setup->username.value_or(QStringLiteral("unknown")), [self, setup] {
        if (self)
            self->select(setup);
    });
}

void MotecSetupChoice::select(const SetupPtr &setup)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    const MotecLogPtr log = log_;
    // Closing first keeps the confirmation from being stacked on this dialog. ui_ is still read
    // after the close, which relies on a closed dialog being deleted later and not at once.
    nav->closeEntryOf(this);
    MotecConfirmation::open(ui_, *nav, log, setup);
}
