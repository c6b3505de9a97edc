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

SetupList makeSetups(int count)
{
    static const QStringList tracks = {"monza", "Spa", "Imola", "nurburgring", "Zandvoort"};
    SetupList list;
    int i = 0;
    for (const auto &file : gendata::makeSetups(count, 7)) {
        const QString name = QString::fromStdString(file.name);
        const QString content = QString::fromStdString(file.content);
        const QString track = QString::fromStdString(file.track);
        list.append(std::make_shared<Setup>(SetupFields{
            .name = name,
            .content = content,
            .track = track,
            .id = Setup::localId(name, content, track),
            .trackWidget = IconView::asset("tracks/" + tracks[i++ % tracks.size()] + ".png")}));
    }
    return list;
}

QWidget *badges()
{
    auto *row = new QWidget;
    row->setFixedWidth(400);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Switcher({.text = "NOT INSTALLED",
                                    .selected = false,
                                    .icon = "install_desktop",
                                    .color = Theme::kGreen}));
    layout->addWidget(new Switcher(
        {.text = "SHARED", .selected = true, .icon = "share", .color = Theme::kGreen}));
    layout->addWidget(new Switcher({.text = "EXAMINE", .icon = "segment", .color = Theme::kGreen}));
    return row;
}

// Builds the list and lays it out at 1200 wide, then draws every row once into a pixmap
// of its size, as a scrolling list draws the rows it shows; {build ms, draw ms}.
std::pair<double, double> run(UiState &ui, const SetupList &setups, bool cards)
{
    QWidget list;
    list.setAttribute(Qt::WA_DontShowOnScreen);
    QList<QWidget *> rows;
    const double build = bench::timeMs([&] {
        auto *column = new QVBoxLayout(&list);
        for (const auto &s : setups) {
            QWidget *row = nullptr;
            if (cards) {
                row = new SetupCard(ui, s, badges(), true);
            } else {
                auto *label = new QLabel(s->getHumanName() + " " + s->getHumanCar() + " " +
                                         s->getHumanTrack());
                label->setFixedHeight(SetupCard::kCardHeight + 2 * SetupCard::kMargin);
                row = label;
            }
            column->addWidget(row);
            rows << row;
        }
        list.resize(1200, list.sizeHint().height());
        list.show();
    });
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    Theme::apply(app);
    const int count = argc > 1 ? std::atoi(argv[1]) : 300;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir config;
    AppState state(bench::configIn(config.path()));
    UiState ui(state);
    const SetupList setups = makeSetups(count);
    run(ui, setups, true); // warm the icon and image caches

    std::vector<double> cardBuild, cardDraw, labelBuild, labelDraw;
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
        rssWith = bench::currentRssMb();
    }
    const double cb = bench::median(cardBuild), cd = bench::median(cardDraw);
    const double lb = bench::median(labelBuild), ld = bench::median(labelDraw);
    bench::figure("cards count", count, 0);
    bench::figure("cards build ms", cb);
    bench::figure("cards draw ms", cd);
    bench::figure("label rows build ms", lb);
    bench::figure("label rows draw ms", ld);
    bench::figure("cards/labels build", cb / lb);
    bench::figure("cards/labels draw", cd / ld);
    bench::figure("cards draw ms per card", cd / count, 3);
    bench::figure("label rows draw ms per row", ld / count, 3);
    bench::figure("cards rss per card KB", (rssWith - rssBefore) * 1024.0 / count, 1);
    return 0;
}
