// My Setups as a drop target: the drop hint, and the import of a dropped setup file into
// the game's Setups folder.
#include "widgets/setups/my_setup_view.h"

#include "general/debug_log.h"
#include "general/start_chain.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "widgets/controls/icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"
#include "widgets/setups/setup_import_dialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QVBoxLayout>

// Called once, from the constructor, so the icon keeps the resolution of the device pixel ratio
// valid at that time.
QWidget *MySetupView::buildDropHint()
{
    auto *hint = new QWidget;
    hint->setObjectName(QStringLiteral("dropHint"));
    auto *column = new QVBoxLayout(hint);
    column->addStretch();
    auto *icon = new QLabel;
    icon->setPixmap(
        Icons::pixmap(QStringLiteral("install_desktop"), Theme::kText, 200, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("Install Setup"));
    text->setObjectName(QStringLiteral("dropText"));
    text->setFont(Theme::font(5.0));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch();
    return hint;
}

// Sees the events of body_ before body_ does; returning true ends their handling here. Other
// objects and event types go on to the default filter.
bool MySetupView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != body_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        // A drag without URLs, such as selected text, is left unaccepted, and the hint does not
        // appear for it.
        if (!drag->mimeData()->hasUrls())
            return false;
        drag->acceptProposedAction();
        setDropHover(true);
        return true;
    }
    case QEvent::DragMove:
        static_cast<QDragMoveEvent *>(event)->acceptProposedAction();
        return true;
    case QEvent::DragLeave:
        setDropHover(false);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Qt sends no DragLeave after a Drop, so the hint has to be taken down here, whatever was
        // dropped.
        setDropHover(false);
        if (!drop->mimeData()->hasUrls())
            return false;
        drop->acceptProposedAction();
        importDrop(drop->mimeData()->urls());
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Starts the cross-fade towards the hint or back to the list. The early return matters: on a
// settled page a repeated call would take the opposite end as its start and play the fade again.
void MySetupView::setDropHover(bool hover)
{
    if (hover == dropHover_)
        return;
    dropHover_ = hover;
    // Cross-fade from where the fade stands now.
    const qreal now = fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toReal()
                                                                   : (hover ? 0.0 : 1.0);
    fade_.stop();
    fade_.setStartValue(now);
    fade_.setEndValue(hover ? 1.0 : 0.0);
    // The duration shrinks with the distance left, which keeps the speed the same. If the drag
    // leaves while the fade stands at 0.5, it runs from 0.5 to 0.0 in 300 * 0.5 = 150 ms; from a
    // settled page it takes the full 300 ms.
    fade_.setDuration(int(kFadeMs * qAbs((hover ? 1.0 : 0.0) - now)));
    // A settled page has one of the two hidden, so both are shown again before the fade, with the
    // hint on top.
    content_->show();
    hint_->show();
    hint_->raise();
    fade_.start();
    // Sets the opacities for the start value at once, so that the widget just shown is not painted
    // at full strength first.
    applyFade();
}

// The value t is the opacity of the hint and 1 - t that of the list: at 0.25 the hint has 0.25 and
// the list 0.75. While the fade is not running, dropHover_ alone decides, so setDropHover() sets
// it before touching the animation.
void MySetupView::applyFade()
{
    const bool running = fade_.state() == QAbstractAnimation::Running;
    const qreal t = running ? fade_.currentValue().toReal() : (dropHover_ ? 1.0 : 0.0);
    if (!running) {
        // Settled: one of the two alone, without an effect.
        content_->setGraphicsEffect(nullptr);
        hint_->setGraphicsEffect(nullptr);
        content_->setVisible(!dropHover_);
        hint_->setVisible(dropHover_);
        return;
    }
    const auto opacity = [](QWidget *w, qreal value) {
        // The widget owns its effect, and the settled branch deletes it by setting nullptr. So the
        // effect is looked up on each call instead of being kept in a pointer, and is created anew
        // for the next fade.
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect;
            w->setGraphicsEffect(effect);
        }
        effect->setOpacity(value);
    };
    opacity(hint_, t);
    opacity(content_, 1.0 - t);
}

// Reads the first dropped file and, if it holds a setup, asks for the track in a dialog; the
// copying starts when that dialog closes. A drop while importBusy_ is set is ignored without a
// message.
void MySetupView::importDrop(const QList<QUrl> &urls)
{
    if (importBusy_)
        return;
    importBusy_ = true;
    dlog(QStringLiteral("reading setup details..."));
    // The lock goes one second after an accepted drop, whatever the file held.
    importLock_.start();

    QString path;
    for (const QUrl &url : urls) {
        // A URL that is not a local file leaves path empty, as does an empty list; both end in the
        // message about "The dropped item".
        path = url.isLocalFile() ? url.toLocalFile() : QString();
        break; // only the first file counts
    }
    const QString shownName =
        path.isEmpty() ? QStringLiteral("The dropped item") : QFileInfo(path).fileName();
    SetupImport::Read read = path.isEmpty() ? SetupImport::Read{{}, QStringLiteral("not a file")}
                                            : SetupImport::read(path);
    if (!read.setup) {
        dlog(QStringLiteral("not imported: %1: %2").arg(path, read.problem));
        showMessage(QStringLiteral("%1 is not a setup file").arg(shownName));
        return;
    }
    SetupImport::Dropped dropped = std::move(*read.setup);
    dlog(QStringLiteral("Car: %1, selecting track...").arg(dropped.car));

    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // The choice is shared between the slot and the close handler, which run after this method has
    // returned. It stays empty when the dialog closes without a track, and then nothing is
    // imported.
    auto chosen = std::make_shared<QString>();
    auto *dialog = new SetupImportDialog(ui_, dropped.fileName, dropped.car);
    const QPointer<MySetupView> self(this);
    connect(dialog, &SetupImportDialog::trackChosen, this, [this, chosen](const QString &track) {
        *chosen = track;
        importTrack_ = track;
    });
    nav->showDialog(dialog, {.name = QStringLiteral("import"),
                             .size = QSize(SetupImportDialog::kWidth, SetupImportDialog::kHeight),
                             .dismissible = true,
                             .onClosed = [self, dropped, chosen] {
                                 if (self && !chosen->isEmpty() && !dropped.car.isEmpty())
                                     startChain(self->finishImport(dropped, *chosen),
                                                "MySetupView::finishImport");
                             }});
}

// The arguments are taken by value, so they live in the coroutine's frame across the awaits.
// Whatever the outcome of the copy, the local setups and the catalogue are loaded again, and the
// page is replaced if its navigator still exists.
QCoro::Task<void> MySetupView::finishImport(SetupImport::Dropped dropped, QString track)
{
    QPointer<Navigator> nav = Navigator::of(this);
    const QString folder = ui_.local().setupsFolder().value_or(QString());
    QString target;
    const SetupImport::Outcome outcome = SetupImport::copyInto(folder, dropped, track, &target);
    switch (outcome) {
    case SetupImport::Outcome::Copied:
        break;
    case SetupImport::Outcome::NameTaken:
        showMessage(
            QStringLiteral("%1 is already there; nothing was imported").arg(dropped.fileName));
        break;
    case SetupImport::Outcome::Unsafe:
    case SetupImport::Outcome::Failed:
        showMessage(QStringLiteral("Could not import %1").arg(dropped.fileName));
        break;
    }
    // The members are reset before the first await, because the page may be destroyed during it.
    // After that the code works only with the guarded locals catalogue and nav.
    dropHover_ = false;
    importBusy_ = false;
    importTrack_.clear();
    const QPointer<DataHandler> catalogue(&ui_.catalogue());
    co_await ui_.local().init();
    if (!catalogue)
        co_return;
    DataHandler::InitOptions options{.blockLocal = true};
    co_await catalogue->init(std::move(options));
    if (!nav)
        co_return;
    // A new page with fresh state: every page above the login page closes.
    while (!nav->routeNames().isEmpty() && nav->routeNames().last() != QLatin1String("/login"))
        nav->close();
    // The loop above closes this page too, so no member may be used from there on.
    nav->open(QStringLiteral("/mysetups"));
}
