/*
 * Asks for the track of a setup file whose car is given. The car stands on the left, a scrolling
 * column with one entry for each track of the catalogue on the right. A click on an entry emits
 * trackChosen with the catalogue's own key and then closes the dialog through its navigator; the
 * readable names are for display only. The catalogue is read once, in the constructor.
 */
#include "setup_import_dialog.h"

#include "icon_image.h"
#include "logic/catalogue_icons.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/page_frame.h"
#include "widgets/theme.h"
#include "widgets/ui_state.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Works on its own copy of the name: "mount_panorama" becomes "MOUNT PANORAMA", and the caller's
// key stays as it was.
QString human(QString name)
{
    return name.replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

QLabel *plain(const QString &text, double scale)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(scale));
    return label;
}

// One track to choose: a small card with the track's image and its name, 70 high.
class TrackEntry : public QAbstractButton {
public:
    TrackEntry(ImageCache &images, const QString &track, const QString &asset)
    {
        setObjectName(track);
        // The raw key stays readable from the button but is not seen, since paintEvent() draws no
        // text; the label below shows the readable name.
        setText(track);
        setAccessibleName(human(track));
        setFixedHeight(70);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        auto *image = new IconImage(images, IconView::asset(asset));
        image->setFixedSize(90, 56);
        row->addWidget(image);
        auto *name = plain(human(track), 1.5);
        // Label and image let the mouse through, so that a press anywhere on the card reaches the
        // button itself.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The inset of 2 on each side makes the card 66 high within the entry's 70.
        shape.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
        p.fillPath(shape, underMouse() ? Theme::kGrey800 : Theme::kCard);
    }
};

} // namespace

SetupImportDialog::SetupImportDialog(UiState &ui, const QString &fileName, const QString &car,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("setupImport"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new PageFrame(nullptr, true);
    layout->addWidget(frame);

    // The top bar: the file's name, "-" and "Setup Import", spread evenly.
    auto *bar = new QWidget;
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 0, 16, 0);
    // The four stretches share the free width equally: with 400 to spare, 100 goes before, between
    // and after the three labels.
    barRow->addStretch();
    barRow->addWidget(plain(fileName, 1.2));
    barRow->addStretch();
    barRow->addWidget(plain(QStringLiteral("-"), 1.2));
    barRow->addStretch();
    barRow->addWidget(plain(QStringLiteral("Setup Import"), 1.2));
    barRow->addStretch();
    frame->setTopBar(bar);

    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);

    // The car: its picture from the service, or a placeholder when none is known.
    auto *left = new QVBoxLayout;
    left->addStretch();
    const CatalogueIcons &catalogue = ui.icons();
    // The name is looked up before an address is built from it, so a car the catalogue does not
    // list gets the wrench instead of a request.
    hasCarPicture_ = catalogue.carnames().contains(car);
    if (hasCarPicture_) {
        auto *icon = new IconImage(ui.images(), IconView::network(catalogue.carIconUrl(car)));
        icon->setObjectName(QStringLiteral("carIcon"));
        icon->setFixedSize(160, 160);
        left->addWidget(icon, 0, Qt::AlignCenter);
    } else {
        auto *icon = new QLabel;
        icon->setObjectName(QStringLiteral("carPlaceholder"));
        icon->setPixmap(
            Icons::pixmap(QStringLiteral("wrench"), Theme::kGrey, 120, devicePixelRatioF()));
        // The same box as the car picture, so the name below sits at the same height in both
        // cases. The 120 wide wrench is centred with 20 free on each side.
        icon->setFixedSize(160, 160);
        icon->setAlignment(Qt::AlignCenter);
        left->addWidget(icon, 0, Qt::AlignCenter);
    }
    auto *carName = plain(human(car), 1.8);
    carName->setObjectName(QStringLiteral("carName"));
    carName->setAlignment(Qt::AlignCenter);
    carName->setWordWrap(true);
    left->addWidget(carName);
    left->addStretch();
    row->addLayout(left, 1);

    // The tracks, in the order they are known.
    auto *scroll = new QScrollArea;
    // With this column fixed, the car's side takes up the rest of the dialog's width.
    scroll->setFixedWidth(300);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *tracks = new QWidget;
    auto *column = new QVBoxLayout(tracks);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    for (const QString &track : catalogue.tracknames().keys) {
        auto *entry = new TrackEntry(ui.images(), track, catalogue.tracknames().value(track));
        // The lambda copies the key, because the loop's reference does not outlast the loop.
        connect(entry, &QAbstractButton::clicked, this, [this, track] {
            // Emitted before closing, so a directly connected receiver runs while the dialog still
            // exists. Without a navigator the choice is still announced, but the dialog stays.
            emit trackChosen(track);
            if (auto *nav = Navigator::of(this))
                nav->closeEntryOf(this);
        });
        entries_.append(entry);
        column->addWidget(entry);
    }
    // Keeps a short list of tracks at the top of the column.
    column->addStretch();
    scroll->setWidget(tracks);
    row->addWidget(scroll);
    frame->setBody(body);
}
