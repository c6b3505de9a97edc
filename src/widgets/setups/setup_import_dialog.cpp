#include "setup_import_dialog.h"

#include "general/string_similarity.h"
#include "logic/catalogue_icons.h"
#include "logic/data_handler.h"
#include "logic/track_names.h"
#include "widgets/controls/icon_image.h"
#include "widgets/controls/icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/page_frame.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace {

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
    // `folder` is what choosing the entry writes; `shown` names the track on the card.
    TrackEntry(ImageCache &images, const QString &folder, const QString &shown,
               const QString &asset)
    {
        setObjectName(folder);
        setText(folder);
        setAccessibleName(human(shown));
        setFixedHeight(70);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        auto *image = new IconImage(images, IconView::asset(asset));
        image->setFixedSize(90, 56);
        row->addWidget(image);
        auto *name = plain(human(shown), 1.5);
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
        shape.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
        p.fillPath(shape, underMouse() ? Theme::kGrey800 : Theme::kCard);
    }
};

// A track the dialog offers: the folder a choice writes, the name shown, and its image.
struct TrackChoice {
    QString folder;
    QString shown;
    QString asset;
};

// The tracks of the library first, in the order the library lists them, then the rest of the
// game's tracks. A game track the library holds writes into the library's folder for it (the
// import car's own where it has one), so that one track does not end up in two folders.
QList<TrackChoice> trackChoices(const SetupList &library, const QString &car,
                                const CatalogueIcons &icons)
{
    QStringList order;                // track groups of the library, first met first
    QHash<QString, QString> folderOf; // group -> the folder it writes into
    QSet<QString> ownCar;             // groups whose folder is the import car's
    for (const SetupPtr &setup : library) {
        if (setup->track.isEmpty())
            continue;
        const QString group = TrackNames::groupOf(setup->track);
        if (!folderOf.contains(group)) {
            order << group;
            folderOf.insert(group, setup->track);
        }
        if (!ownCar.contains(group) && setup->getCarString() == car) {
            ownCar.insert(group);
            folderOf.insert(group, setup->track);
        }
    }
    for (const QString &game : TrackNames::all())
        if (!folderOf.contains(game)) {
            order << game;
            folderOf.insert(game, game);
        }

    const QStringList assets = CatalogueIcons::trackAssets();
    QList<TrackChoice> choices;
    for (const QString &group : order) {
        const QString folder = folderOf.value(group);
        QString asset = TrackNames::assetOf(group);
        if (!assets.contains(asset)) {
            asset = icons.tracknames().value(folder);
            if (asset.isEmpty()) {
                const qsizetype best = StringSimilarity::bestMatch(folder, assets);
                asset = best < 0 ? QString() : assets[best];
            }
        }
        choices.append({folder, group, asset});
    }
    return choices;
}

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

    // The tracks: those of the library first, then the rest of the game's.
    auto *scroll = new QScrollArea;
    scroll->setFixedWidth(300);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *tracks = new QWidget;
    auto *column = new QVBoxLayout(tracks);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    for (const TrackChoice &choice : trackChoices(ui.catalogue().localSetups(), car, catalogue)) {
        auto *entry = new TrackEntry(ui.images(), choice.folder, choice.shown, choice.asset);
        connect(entry, &QAbstractButton::clicked, this, [this, track = choice.folder] {
            emit trackChosen(track);
            if (auto *nav = Navigator::of(this))
                nav->closeEntryOf(this);
        });
        entries_.append(entry);
        column->addWidget(entry);
    }
    column->addStretch();
    scroll->setWidget(tracks);
    row->addWidget(scroll);
    frame->setBody(body);
}
