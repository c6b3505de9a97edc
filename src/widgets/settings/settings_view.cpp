/*
 * Draws the settings store as a list of cards and sends the user's changes back to it. Data runs
 * in a circle: a control writes to the store, the store notifies, and a delayed redraw copies the
 * stored values into the controls. The list is built at the first redraw that finds the store
 * loaded; later redraws reuse its widgets and refresh their contents. Both steps share the ordered
 * keys and the map from key to control, so a card has to be registered there before its value can
 * be shown.
 */
#include "widgets/settings/settings_view.h"

#include "logic/settings_handler.h"
#include "logic/setups_folder_count.h"
#include "widgets/controls/path_field.h"
#include "widgets/controls/toggle_switch.h"
#include "widgets/frame/page_frame.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/title_general.h"
#include "widgets/frame/ui_state.h"
#include "widgets/settings/folder_picker.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One setting's card: margin 5, corners of radius 15, a border 2 wide.
class EntryCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline is stroked along its middle: a pen 2 wide on a path inset by 6 covers 5 to
        // 7, which leaves the margin of 5.
        const QRectF card = QRectF(rect()).adjusted(6, 6, -6, -6);
        QPainterPath shape;
        shape.addRoundedRect(card, 15, 15);
        p.fillPath(shape, Theme::kCard);
        p.setPen(QPen(QColor(0, 0, 0), 2));
        p.drawPath(shape);
    }
};

QLabel *plain(const QString &text, double scale = 1.0, const QColor &colour = Theme::kText)
{
    auto *label = new QLabel(text);
    // Plain text keeps a label from reading markup in a title, a description or a folder summary.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(scale));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setWordWrap(true);
    return label;
}

} // namespace

SettingsView::SettingsView(UiState &ui, bool showNavigation, bool transparent, QWidget *parent)
    : QWidget(parent), ui_(ui), showNavigation_(showNavigation), transparent_(transparent)
{
    setObjectName(QStringLiteral("settingsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame(nullptr, transparent);
    layout->addWidget(frame_);
    if (showNavigation_)
        frame_->setTopBar(new TitleGeneral(ui_, VP::Settings));
    else
        frame_->setTopBarShown(false); // the dialog's header stands above it
    if (!transparent_)
        Theme::fillBackground(this, Theme::kPage);

    // Every notification of the store draws the view again once the store has finished
    // its step (it notifies just before it counts as loaded).
    connect(&ui_.settings(), &SettingsHandler::changed, this, [this] {
        // Several notifications before the timer fires lead to one redraw. The flag is cleared
        // before redraw() runs, so a change notified during the redraw queues another one.
        if (redrawPending_)
            return;
        redrawPending_ = true;
        QTimer::singleShot(0, this, [this] {
            redrawPending_ = false;
            redraw();
        });
    });
    redraw();
}

// Brings the view in line with the store: progress while it loads, otherwise the list with the
// current values. It can run any number of times, since it fills existing controls.
void SettingsView::redraw()
{
    SettingsHandler &settings = ui_.settings();
    if (!settings.loaded) {
        // The indicator is started when the frame has no body yet or a list has to give way;
        // further notifications during loading leave it running. Resetting list_ makes the next
        // loaded redraw build a new list.
        if (!frame_->body() || list_) {
            list_ = nullptr;
            frame_->showProgress();
        }
        return;
    }
    if (!list_)
        buildList();

    for (const QString &key : keys_) {
        const Setting &s = settings.getSetting(key);
        QWidget *control = controls_.value(key);
        if (auto *toggle = qobject_cast<ToggleSwitch *>(control)) {
            toggle->setOn(s.getValue().toBool());
        } else if (auto *box = qobject_cast<QComboBox *>(control)) {
            // Filling the box is not a choice by the user, so its signals stay off until this
            // branch ends.
            QSignalBlocker block(box);
            // The choices are rebuilt only when they changed (the car list arrived).
            bool same = box->count() == s.options.size();
            // When the counts differ, the loop does not start, so the index stays inside
            // s.options. With equal counts, the first differing label or value ends it.
            for (int i = 0; same && i < box->count(); ++i)
                same = box->itemText(i) == s.options[i].label &&
                       box->itemData(i).toString() == s.options[i].value;
            if (!same) {
                box->clear();
                for (const auto &option : s.options)
                    box->addItem(option.label, option.value);
            }
            // Searched after the rebuild, so the index fits the new choices. A value not found
            // gives -1, which clears the selection and lets the placeholder show.
            const int index = box->findData(s.value.toString());
            box->setCurrentIndex(index);
            // A saved value that is none of the choices (yet) is shown as it is.
            box->setPlaceholderText(index < 0 ? s.value.toString() : QString());
        } else if (auto *field = qobject_cast<QLineEdit *>(control)) {
            field->setText(s.value.toString());
            field->setToolTip(s.value.toString());
            // A long path shows from its beginning until the field is used.
            if (!field->hasFocus())
                field->setCursorPosition(0);
            // What the folder just chosen holds, while it is the one stored.
            if (auto *found = list_->findChild<QLabel *>(QStringLiteral("found_") + key)) {
                // A key without a pick yields an empty pair and keeps the line hidden. After
                // picking A and then typing B, the stored value no longer equals A, so A's summary
                // disappears.
                const auto chosen = found_.value(key);
                found->setVisible(!chosen.first.isEmpty() && chosen.first == s.value.toString());
                found->setText(chosen.second);
            }
        }
    }
}

// Creates the cards without values; redraw() fills them right afterwards. The keys and controls of
// an earlier list are dropped first, because those pointers belong to its widgets.
void SettingsView::buildList()
{
    SettingsHandler &settings = ui_.settings();
    keys_.clear();
    controls_.clear();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    for (const Setting &s : settings.settings) {
        // A setting without a title gets neither a card nor a key, so redraw() passes over it.
        if (s.title.isEmpty())
            continue;
        keys_ << s.key;
        column->addWidget(entryFor(s.key));
    }
    column->addStretch();
    scroll->setWidget(content);
    if (transparent_) {
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        scroll->viewport()->setAutoFillBackground(false);
        // Has to come after setWidget(), which turns the automatic background of the content on.
        content->setAutoFillBackground(false);
    } else {
        Theme::fillBackground(scroll->viewport(), Theme::kPage);
    }
    list_ = scroll;
    frame_->setBody(scroll);
}

// Builds one card and registers its control in controls_, where redraw() and the event filter find
// it. The description stands under the title for a switch or a drop-down, but serves as the
// placeholder of a text field.
QWidget *SettingsView::entryFor(const QString &key)
{
    const Setting &s = ui_.settings().getSetting(key);
    auto *card = new EntryCard;
    card->setObjectName(QStringLiteral("entry_") + key);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(24, 14, 20, 14);
    row->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(plain(s.title, 1.15));
    row->addLayout(texts, 1);

    switch (s.type) {
    case SettingType::onOff: {
        texts->addWidget(plain(s.description, 1.0, Theme::kSecondaryText));
        auto *box = new QWidget;
        box->setFixedSize(80, 50);
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        auto *toggle = new ToggleSwitch;
        toggle->setObjectName(QStringLiteral("switch_") + key);
        toggle->setAccessibleName(s.title);
        boxLayout->addWidget(toggle, 0, Qt::AlignCenter);
        // The new value is derived from the store, not from the switch: stored on gives 0, stored
        // off gives 1. The switch follows at the redraw that the change sets off.
        connect(toggle, &ToggleSwitch::clicked, this, [this, key] {
            SettingsHandler &store = ui_.settings();
            const bool on = store.getSetting(key).getValue().toBool();
            store.updateSetting(key, on ? 0 : 1);
        });
        controls_.insert(key, toggle);
        row->addWidget(box);
        break;
    }
    case SettingType::selectable: {
        texts->addWidget(plain(s.description, 1.0, Theme::kSecondaryText));
        auto *box = new QComboBox;
        box->setObjectName(QStringLiteral("dropDown_") + key);
        box->setAccessibleName(s.title);
        box->setMinimumWidth(220);
        box->setMaxVisibleItems(12);
        box->setCursor(Qt::PointingHandCursor);
        // activated comes from the user's choice and not from setCurrentIndex(), so a redraw
        // cannot write back to the store. The item's data holds the value to save; its text is
        // just the label.
        connect(box, &QComboBox::activated, this, [this, key, box](int index) {
            const QString value = box->itemData(index).toString();
            ui_.settings().updateSetting(key, value);
        });
        controls_.insert(key, box);
        row->addWidget(box);
        break;
    }
    case SettingType::string: {
        auto *field = new PathField;
        field->setObjectName(QStringLiteral("field_") + key);
        field->setAccessibleName(s.title);
        field->setPlaceholderText(s.description);
        field->setMinimumHeight(36);
        field->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; border: none; "
                           "border-bottom: 1px solid %2; padding: 0 8px; }"
                           "QLineEdit:focus { border-bottom: 2px solid %3; }")
                .arg(Theme::kGrey900.name(), Theme::kGrey.name(), Theme::kPrimary.name()));
        // Typed text is sent to the store at Enter; this view does not save it when the focus
        // leaves.
        connect(field, &QLineEdit::returnPressed, this,
                [this, key, field] { ui_.settings().updateSetting(key, field->text()); });
        field->installEventFilter(this);
        controls_.insert(key, field);
        texts->addWidget(field);
        auto *found = plain(QString(), 1.0, Theme::kSecondaryText);
        found->setObjectName(QStringLiteral("found_") + key);
        found->hide();
        texts->addWidget(found);
        break;
    }
    }
    return card;
}

// Opens the folder picker when the left button is released on a text field. The event is passed on
// to the base class and not consumed, so the field still handles the click itself.
bool SettingsView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // One filter serves the text fields, so the key is found by comparing widget pointers.
            // The timer's lambda copies that key, as the iterator is gone when it runs.
            for (auto it = controls_.cbegin(); it != controls_.cend(); ++it) {
                if (it.value() == watched) {
                    // After the field has taken the tap (and the focus).
                    QTimer::singleShot(0, this, [this, key = it.key()] { pickFolder(key); });
                    break;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The view and the store are guarded separately because the callback runs later: if the view is
// gone by then, the chosen folder is still saved.
void SettingsView::pickFolder(const QString &key)
{
    QPointer<SettingsView> self(this);
    QPointer<SettingsHandler> store(&ui_.settings());
    FolderPicker::open(ui_, this, [self, store, key](const QString &folder) {
        // The summary is recorded before the store is updated, so it is ready for the redraw that
        // the update causes.
        if (self)
            self->found_.insert(key, {folder, SetupsFolderCount::of(folder).summary()});
        if (store)
            store->updateSetting(key, folder);
    });
}

QString SettingsView::foundText(const QString &key) const
{
    // isHidden() tells whether the label itself was hidden, so the text is also found while the
    // view is not on screen; isVisible() would depend on the parents.
    auto *found = list_ ? list_->findChild<QLabel *>(QStringLiteral("found_") + key) : nullptr;
    return found && !found->isHidden() ? found->text() : QString();
}

QStringList SettingsView::listedKeys() const
{
    return keys_;
}

// Like the two getters below, this reads controls_, which is empty until the first list is built;
// the result is null until then.
ToggleSwitch *SettingsView::toggleFor(const QString &key) const
{
    return qobject_cast<ToggleSwitch *>(controls_.value(key));
}

QComboBox *SettingsView::dropDownFor(const QString &key) const
{
    return qobject_cast<QComboBox *>(controls_.value(key));
}

QLineEdit *SettingsView::fieldFor(const QString &key) const
{
    return qobject_cast<QLineEdit *>(controls_.value(key));
}
