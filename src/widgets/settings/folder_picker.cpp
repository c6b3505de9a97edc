/*
 * Lets the user walk through folders below a fixed root and hands the chosen one to a callback.
 * open works out the root, builds the picker and shows it as a dialog. Moves between folders go
 * through goTo, which refuses targets outside root_, sets current_ and calls showFolder; that
 * rebuilds the steps in crumbs_, the path bar and the entry list. layoutPath fits the steps into
 * the width at hand and runs again on each resize. pick reads the choice, closes the dialog and
 * then calls back.
 */
#include "folder_picker.h"

#include "logic/local_manager.h"
#include "logic/steam_game_folder.h"
#include "widgets/controls/icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives paths one form, with forward slashes, no "." or ".." steps and no trailing slash except at
// a file system root. goTo compares paths as strings and relies on this.
QString clean(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// Works on the text of the path, so the folder need not exist: "/home/me/Setups" gives "/home/me".
// The root "/" gives itself.
QString parentOf(const QString &folder)
{
    const QString c = clean(folder);
    const QString parent = QFileInfo(c).absolutePath();
    return parent.isEmpty() ? c : parent;
}

// Transparent is handled apart because QColor::name() leaves out the alpha value and would give
// opaque black. The hover colour is then a faint white veil, as there is no fill to lighten.
QString buttonStyle(const QColor &fill, const QColor &text)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                          "border-radius: 18px; padding: 0 20px; }"
                          "QPushButton:hover { background: %3; }")
        .arg(fill == Qt::transparent ? QStringLiteral("transparent") : fill.name(), text.name(),
             fill == Qt::transparent ? QStringLiteral("rgba(255,255,255,20)")
                                     : fill.lighter(115).name());
}

} // namespace

// Tries the known setups folder, the Proton prefix, HOME, USERPROFILE and the documents folder, in
// that order. The Proton folder is itself the root; for the others the root is the parent, so that
// the start folder appears as an entry. A setups folder "/games/acc/Setups" gives the root
// "/games/acc", and a HOME of "/home/me" gives "/home".
FolderPicker::Start FolderPicker::startForSetupsFolder(const std::optional<QString> &setupsFolder)
{
    QString start;
    bool gameFolder = false;
    if (setupsFolder && !setupsFolder->isEmpty()) {
        start = *setupsFolder;
        gameFolder = true;
    } else if (const auto proton = SteamGameFolder::find(QDir::homePath())) {
        // Linux and the Steam Deck: the game's folder in Steam's Proton prefix.
        return {clean(*proton), QStringLiteral("Assetto Corsa Competizione")};
    } else if (qEnvironmentVariableIsSet("HOME")) {
        start = qEnvironmentVariable("HOME");
    } else if (qEnvironmentVariableIsSet("USERPROFILE")) {
        start = qEnvironmentVariable("USERPROFILE");
    } else {
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    return {parentOf(start), gameFolder ? tr("Assetto Corsa Competizione") : tr("User Directory")};
}

FolderPicker *FolderPicker::open(UiState &ui, QWidget *context,
                                 std::function<void(QString)> onPicked)
{
    Navigator *nav = Navigator::of(context);
    // Without a navigator there is nothing to show the dialog on, so no picker is created and
    // onPicked is never called.
    if (!nav)
        return nullptr;
    const Start start = startForSetupsFolder(ui.local().setupsFolder());
    auto *picker = new FolderPicker(start.root, start.rootName, std::move(onPicked));
    nav->showDialog(picker, {.name = QStringLiteral("folder-picker"), .size = QSize(640, 520)});
    return picker;
}

// current_ is initialised from root_, and members are initialised in the order of their
// declaration, so root_ must be declared before current_.
FolderPicker::FolderPicker(const QString &root, QString rootName,
                           std::function<void(QString)> onPicked, QWidget *parent)
    : QWidget(parent), root_(clean(root)), rootName_(std::move(rootName)), current_(root_),
      onPicked_(std::move(onPicked))
{
    setObjectName(QStringLiteral("folderPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    auto *folderIcon = new QLabel;
    folderIcon->setPixmap(Icons::pixmap(QStringLiteral("folder"), Theme::kPrimary, 26));
    heading->addWidget(folderIcon);
    auto *title = new QLabel(tr("Select folder"));
    title->setFont(Theme::font(1.3, QFont::DemiBold));
    heading->addWidget(title);
    heading->addStretch();
    column->addLayout(heading);

    pathBar_ = new QWidget;
    pathBar_->setObjectName(QStringLiteral("pathBar"));
    path_ = new QHBoxLayout(pathBar_);
    path_->setContentsMargins(0, 0, 0, 0);
    path_->setSpacing(2);
    column->addWidget(pathBar_);

    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("entries"));
    list_->setIconSize(QSize(22, 22));
    list_->setStyleSheet(QStringLiteral("QListWidget { background: %1; border: none; "
                                        "border-radius: 8px; padding: 4px; }"
                                        "QListWidget::item { height: 34px; padding-left: 6px; }"
                                        "QListWidget::item:selected { background: %2; }")
                             .arg(Theme::kCard.name(), Theme::kGrey800.name()));
    // A tap highlights a folder (Select then takes it). A double tap or Enter goes into it
    // once the list has finished with the event (going in rebuilds the list); a second
    // signal for the same gesture finds the folder changed.
    const auto enterLater = [this](QListWidgetItem *item) {
        // Name and folder are copied now, because the item may be deleted by a rebuild of the list
        // before the timer fires.
        const QString name = item->text();
        const QString from = current_;
        QTimer::singleShot(0, this, [this, name, from] {
            if (current_ == from)
                enter(name);
        });
    };
    connect(list_, &QListWidget::itemActivated, this, enterLater);
    connect(list_, &QListWidget::itemDoubleClicked, this, enterLater);
    column->addWidget(list_, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(tr("Cancel"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setStyleSheet(buttonStyle(Qt::transparent, Theme::kPrimary));
    select_ = new QPushButton(tr("Select"));
    select_->setObjectName(QStringLiteral("select"));
    select_->setStyleSheet(buttonStyle(Theme::kPrimary, Theme::kText));
    for (auto *b : {cancel_, select_}) {
        b->setFixedHeight(36);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    connect(cancel_, &QPushButton::clicked, this, &FolderPicker::cancel);
    connect(select_, &QPushButton::clicked, this, &FolderPicker::pick);
    column->addLayout(buttons);

    // Comes last, since it fills path_ and list_. The final width is not known yet; resizeEvent
    // lays the steps out again.
    showFolder();
}

QStringList FolderPicker::entryNames() const
{
    QStringList names;
    for (int i = 0; i < list_->count(); ++i)
        names << list_->item(i)->text();
    return names;
}

// Files carry no ItemIsSelectable flag, so a file's name gives false just like a name that is not
// listed.
bool FolderPicker::highlight(const QString &name)
{
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem *item = list_->item(i);
        if (item->text() == name && (item->flags() & Qt::ItemIsSelectable)) {
            list_->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

bool FolderPicker::enter(const QString &name)
{
    if (!listed(name))
        return false;
    // The disk is asked again, as the folder may have vanished since the list was filled.
    // absoluteFilePath does not resolve symbolic links, so a linked folder keeps its path below
    // the root and passes the test in goTo.
    const QFileInfo info(current_ + QLatin1Char('/') + name);
    if (!info.isDir())
        return false;
    goTo(info.absoluteFilePath());
    return true;
}

// The slash added to the root makes the prefix test stop at a folder boundary: with the root
// "/home/me", "/home/me/a" is accepted and "/home/me2" is not. A root such as "/" ends with a
// slash already and gets no second one. A refused target leaves the picker as it is.
void FolderPicker::goTo(const QString &folder)
{
    const QString target = clean(folder);
    // The picker never leaves its root.
    if (target != root_ &&
        !target.startsWith(root_.endsWith(QLatin1Char('/')) ? root_ : root_ + QLatin1Char('/')))
        return;
    current_ = target;
    showFolder();
}

void FolderPicker::showFolder()
{
    // The path bar: the root's name, then one step per folder below it.
    crumbs_ = {{rootName_, root_}};
    QString folder = root_;
    if (current_ != root_) {
        // Cutting off the root's length works because goTo keeps current_ at or below root_. With
        // the root "/home/me" and current_ "/home/me/a/b" the rest is "/a/b", which gives the
        // steps "a" and "b" with the targets "/home/me/a" and "/home/me/a/b". Skipping empty parts
        // drops the one before the leading slash.
        const QStringList steps =
            current_.mid(root_.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString &step : steps) {
            folder += QLatin1Char('/') + step;
            crumbs_.append({step, folder});
        }
    }
    // A first step of the root's own name (a Setups folder in use that is the game's
    // folder itself) would read "Assetto Corsa Competizione > Assetto Corsa Competizione":
    // the two are shown as one step, which leads to that folder.
    if (crumbs_.size() > 1 && crumbs_[1].label == rootName_)
        crumbs_.removeFirst();
    layoutPath();

    list_->clear();
    // "." and ".." are left out: the way up is the path bar.
    const auto entries = QDir(current_).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const auto &entry : entries) {
        if (!listed(entry.fileName()))
            continue;
        auto *item = new QListWidgetItem(
            Icons::icon(entry.isDir() ? QStringLiteral("folder") : QStringLiteral("file"),
                        entry.isDir() ? Theme::kPrimary : Theme::kGrey),
            entry.fileName());
        // Enabled but not selectable: files are shown for orientation and cannot become the choice
        // that folderToPick reads.
        if (!entry.isDir())
            item->setFlags(Qt::ItemIsEnabled);
        list_->addItem(item);
    }
}

void FolderPicker::layoutPath()
{
    // A step may be the sender of the tap that led here: it goes later.
    while (QLayoutItem *item = path_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater leaves the old buttons among the children of pathBar_ for a while; the
            // mark lets pathLabels skip them.
            w->setProperty("gone", true);
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item to the caller, and deleting it does not delete its widget.
        delete item;
    }
    // Each step is as wide as its text; when the steps do not fit, those after the root
    // give way to "…" from the front, the root's name is elided in its middle if it must
    // be, and the folder shown always keeps its whole name.
    const QFontMetrics metrics(font());
    constexpr int kPadding = 14; // the step's padding and frame
    constexpr int kArrow = 16 + 2;
    const auto widthOf = [&](const QString &label) {
        return metrics.horizontalAdvance(label) + kPadding;
    };
    // The 32 are the left and right margins of the column, 16 each.
    const int available = qMax(120, pathBar_->width() > 0 ? pathBar_->width() : width() - 32);
    // crumbs_ must not be empty here; showFolder fills it before calling, and resizeEvent checks.
    const qsizetype last = crumbs_.size() - 1;

    QList<qsizetype> shown{last};
    int used = widthOf(crumbs_[last].label);
    bool gap = false;
    if (last > 0) {
        const int rootWidth = widthOf(crumbs_[0].label) + kArrow;
        const int gapWidth = widthOf(QStringLiteral("…")) + kArrow;
        // Walks from the current folder towards the root while the steps fit. Room for the root is
        // always counted, and room for "…" as long as steps before this one could still be
        // dropped. Say 300 are available, the last step takes 80, the root 90 and "…" 40. A step
        // of 70 at i = 2 needs 80 + 70 + 90 + 40 = 280 and is shown. At i = 1 a step of 60 needs
        // 150 + 60 + 90 = 300 and just fits; one of 61 would set gap.
        for (qsizetype i = last - 1; i >= 1; --i) {
            const int step = widthOf(crumbs_[i].label) + kArrow;
            const int reserve = i > 1 ? gapWidth : 0;
            if (used + step + rootWidth + reserve > available) {
                gap = true;
                break;
            }
            used += step;
            shown.prepend(i);
        }
        shown.prepend(0);
        // From here on used covers everything but the root's own text and padding, which is what
        // the eliding below subtracts.
        used += kArrow + (gap ? gapWidth : 0);
    }

    for (qsizetype n = 0; n < shown.size(); ++n) {
        const qsizetype i = shown[n];
        const bool isLast = i == last;
        QString label = crumbs_[i].label;
        // The root gets the width left over, but at least that of "A…Z", so it never shrinks to
        // nothing. When it is the only step it is the folder shown and stays whole.
        if (i == 0 && !isLast)
            label = metrics.elidedText(label, Qt::ElideMiddle,
                                       qMax(metrics.horizontalAdvance(QStringLiteral("A…Z")),
                                            available - used - kPadding));
        const auto addStep = [&](const QString &text, const QString &target, bool current) {
            auto *step = new QToolButton;
            step->setObjectName(QStringLiteral("pathStep"));
            // A single "&" in a button's text marks a shortcut key and would not be drawn; doubled
            // it shows as one. The width below is measured on the undoubled text.
            step->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
            step->setToolTip(QDir::toNativeSeparators(target));
            step->setAutoRaise(true);
            step->setCursor(Qt::PointingHandCursor);
            step->setStyleSheet(QStringLiteral("QToolButton { color: %1; padding: 4px 6px; }")
                                    .arg(current ? Theme::kText.name() : Theme::kGrey.name()));
            step->setFixedWidth(widthOf(text));
            connect(step, &QToolButton::clicked, this, [this, target] { goTo(target); });
            path_->addWidget(step);
            if (!current) {
                auto *arrow = new QLabel;
                arrow->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), Theme::kGrey, 16));
                path_->addWidget(arrow);
            }
        };
        addStep(label, crumbs_[i].target, isLast);
        // The "…" leads to the deepest folder left out, the one just before the next step shown.
        // With five crumbs and 0, 3 and 4 shown, that is crumb 2. A gap arises only when there is
        // a step after the root, so shown[n + 1] exists.
        if (i == 0 && gap)
            addStep(QStringLiteral("…"), crumbs_[shown[n + 1] - 1].target, false);
    }
    path_->addStretch();
}

void FolderPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize that comes before the first showFolder finds no steps, and layoutPath needs at
    // least one.
    if (!crumbs_.isEmpty())
        layoutPath();
}

// Returns the labels as drawn, including "…" and an elided root name, with doubled "&" turned back
// into one.
QStringList FolderPicker::pathLabels() const
{
    QStringList labels;
    for (auto *step : pathBar_->findChildren<QToolButton *>(QStringLiteral("pathStep"),
                                                            Qt::FindDirectChildrenOnly))
        if (!step->property("gone").toBool())
            labels << step->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    return labels;
}

QString FolderPicker::folderToPick() const
{
    const auto selected = list_->selectedItems();
    if (!selected.isEmpty()) {
        // A highlighted folder wins over the open one. If it has vanished from the disk since, the
        // open folder is taken.
        const QFileInfo info(current_ + QLatin1Char('/') + selected.first()->text());
        if (info.isDir())
            return clean(info.absoluteFilePath());
    }
    return current_;
}

void FolderPicker::pick()
{
    const QString chosen = QDir::toNativeSeparators(folderToPick());
    // Copied together with the path before closing, because closing may delete the picker; nothing
    // after closePicker touches a member. The callback thus runs with the dialog already closed.
    const auto onPicked = onPicked_;
    closePicker();
    if (onPicked)
        onPicked(chosen);
}

// Closes without calling onPicked_, so the caller hears nothing of a cancelled choice.
void FolderPicker::cancel()
{
    closePicker();
}

void FolderPicker::closePicker()
{
    if (auto *nav = Navigator::of(this))
        nav->closeEntryOf(this);
}
