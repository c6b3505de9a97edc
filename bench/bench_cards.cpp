// Setup cards with their badge tiles, built and drawn as a list, against plain label rows
// of the same texts.
// usage: bench_cards [COUNT] [RUNS]
#include "bench_support.h"
#include "gendata.h"
#include "widgets/controls/switcher.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"
#include "widgets/setups/setup_card.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// Times the same setups built and drawn as cards with three badges and as plain label rows, and
// weighs the memory of the cards. main makes the setups once and hands them to run, which builds
// one list, draws its rows and returns both times. One run whose result is dropped goes first;
// then card and label runs alternate, and the medians of each kind become the figures. A last list
// of cards is kept alive just long enough to read the memory.
SetupList makeSetups(int count)
{
    static const QStringList tracks = {QStringLiteral("monza"), QStringLiteral("Spa"),
                                       QStringLiteral("Imola"), QStringLiteral("nurburgring"),
                                       QStringLiteral("Zandvoort")};
    SetupList list;
    int i = 0;
    for (const auto &file : gendata::makeSetups(count, 7)) {
        const QString name = QString::fromStdString(file.name);
        const QString content = QString::fromStdString(file.content);
        const QString track = QString::fromStdString(file.track);
        // The icon follows the position in the list, not the file's own track: setups 0, 5 and 10
        // get monza.png, setup 6 gets Spa.png.
        list.append(std::make_shared<Setup>(SetupFields{
            .name = name,
            .content = content,
            .track = track,
            .id = Setup::localId(name, content, track),
            .trackWidget = IconView::asset(QStringLiteral("tracks/") + tracks[i++ % tracks.size()] +
                                           QStringLiteral(".png"))}));
    }
    return list;
}

// Makes a new row on each call, because a widget can sit under one parent only and so no two cards
// can share one.
QWidget *badges()
{
    auto *row = new QWidget;
    row->setFixedWidth(400);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Switcher({.text = QStringLiteral("NOT INSTALLED"),
                                    .selected = false,
                                    .icon = QStringLiteral("install_desktop"),
                                    .color = Theme::kGreen}));
    layout->addWidget(new Switcher({.text = QStringLiteral("SHARED"),
                                    .selected = true,
                                    .icon = QStringLiteral("share"),
                                    .color = Theme::kGreen}));
    layout->addWidget(new Switcher({.text = QStringLiteral("EXAMINE"),
                                    .icon = QStringLiteral("segment"),
                                    .color = Theme::kGreen}));
    return row;
}

// Builds the list and lays it out at 1200 wide, then draws every row once into a pixmap
// of its size, as a scrolling list draws the rows it shows; {build ms, draw ms}.
std::pair<double, double> run(UiState &ui, const SetupList &setups, bool cards)
{
    // The list owns its rows once they are in its layout and deletes them when run returns, after
    // both timings, so tearing down counts in neither figure.
    QWidget list;
    // Lets show() below polish and lay out the widgets without a window appearing.
    list.setAttribute(Qt::WA_DontShowOnScreen);
    QList<QWidget *> rows;
    const double build = bench::timeMs([&] {
        auto *column = new QVBoxLayout(&list);
        for (const auto &s : setups) {
            QWidget *row = nullptr;
            if (cards) {
                row = new SetupCard(ui, s, badges(), true);
            } else {
                auto *label =
                    new QLabel(s->getHumanName() + QStringLiteral(" ") + s->getHumanCar() +
                               QStringLiteral(" ") + s->getHumanTrack());
                // A label gets the height of a card plus the margin above and below it, so that
                // both kinds of row cover a like area when drawn.
                label->setFixedHeight(SetupCard::kCardHeight + 2 * SetupCard::kMargin);
                row = label;
            }
            column->addWidget(row);
            rows << row;
        }
        list.resize(1200, list.sizeHint().height());
        // Showing belongs to the build time: it makes the layout give the rows their sizes, which
        // the drawing below relies on.
        list.show();
    });
    // One pixmap, made outside the timing, takes the rows one over another. Its size comes from
    // the first row, so the list needs at least one setup.
    QPixmap target(rows.first()->size());
    const double draw = bench::timeMs([&] {
        for (QWidget *row : rows)
            row->render(&target);
    });
    return {build, draw};
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, which is when Qt chooses its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drops Qt's own messages, so that they don't mix with the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    Theme::apply(app);
    const int count = argc > 1 ? std::atoi(argv[1]) : 300;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    // Declared before the state that is configured in it, so the folder is removed only after the
    // state is gone.
    QTemporaryDir config;
    AppState state(bench::configIn(config.path()));
    UiState ui(state);
    const SetupList setups = makeSetups(count);
    run(ui, setups, true); // warm the icon and image caches

    std::vector<double> cardBuild, cardDraw, labelBuild, labelDraw;
    // Read after the warm-up run, so that what the caches took then isn't charged to the cards.
    const double rssBefore = bench::currentRssMb();
    double rssWith = 0;
    for (int i = 0; i < runs; ++i) {
        const auto [b, d] = run(ui, setups, true);
        cardBuild.push_back(b);
        cardDraw.push_back(d);
        const auto [lb, ld] = run(ui, setups, false);
        labelBuild.push_back(lb);
        labelDraw.push_back(ld);
    }
    {
        QWidget keep;
        auto *column = new QVBoxLayout(&keep);
        for (const auto &s : setups)
            column->addWidget(new SetupCard(ui, s, badges(), true));
        // Read while keep still holds all the cards; they are deleted at the end of this block.
        rssWith = bench::currentRssMb();
    }
    const double cb = bench::median(cardBuild), cd = bench::median(cardDraw);
    const double lb = bench::median(labelBuild), ld = bench::median(labelDraw);
    bench::figure(QStringLiteral("cards count"), count, 0);
    bench::figure(QStringLiteral("cards build ms"), cb);
    bench::figure(QStringLiteral("cards draw ms"), cd);
    bench::figure(QStringLiteral("label rows build ms"), lb);
    bench::figure(QStringLiteral("label rows draw ms"), ld);
    bench::figure(QStringLiteral("cards/labels build"), cb / lb);
    bench::figure(QStringLiteral("cards/labels draw"), cd / ld);
    bench::figure(QStringLiteral("cards draw ms per card"), cd / count, 3);
    bench::figure(QStringLiteral("label rows draw ms per row"), ld / count, 3);
    // From MB in total to KB per card: a growth of 30 MB over 300 cards gives 30 * 1024 / 300 =
    // 102.4.
    bench::figure(QStringLiteral("cards rss per card KB"), (rssWith - rssBefore) * 1024.0 / count,
                  1);
    return 0;
}
