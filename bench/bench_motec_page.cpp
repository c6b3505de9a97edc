// The MoTeC page opened on a folder of thousands of logs: built, laid out and drawn once,
// against the same page on the newest 50 of them. The page makes cards only for the rows
// in view, so the two should cost about the same.
// usage: bench_motec_page HOME [RUNS]   (HOME holds the game's MoTeC folder)
#include "bench_support.h"
#include "logic/app_state.h"
#include "logic/local_manager.h"
#include "widgets/other/motec_log_list.h"
#include "widgets/routes/motec.h"
#include "widgets/theme.h"
#include "widgets/ui_state.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdlib>
#include <qcoro/qcorotask.h>

namespace {

// Opens the page showing `logs` at the window's size and draws it; milliseconds.
double open(UiState &ui, const std::shared_ptr<MotecLogList> &logs)
{
    QPixmap target(1280, 800);
    return bench::timeMs([&] {
        MoTec page(ui);
        page.list()->setLogs(logs);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.resize(1280, 800);
        page.show();
        page.render(&target);
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    Theme::apply(app);
    if (argc < 2)
        return 2;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    bench::useHome(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir config;
    AppState state(bench::configIn(config.path()));
    if (!bench::settingsLoaded(state))
        return 1;
    UiState ui(state);
    QCoro::waitFor(state.local().init());
    state.local().stopWatch();
    const auto all = state.local().motecLogs();
    const auto few = std::make_shared<MotecLogList>(all->mid(0, 50));
    open(ui, all); // warms the image cache and the fonts

    std::vector<double> many, some;
    for (int i = 0; i < runs; ++i) {
        many.push_back(open(ui, all));
        some.push_back(open(ui, few));
    }
    bench::figure("motec logs", double(all->size()), 0);
    bench::figure(QStringLiteral("motec page open %1 ms").arg(all->size()), bench::median(many));
    bench::figure("motec page open 50 ms", bench::median(some));
    bench::figure("motec page many/50", bench::median(many) / bench::median(some));
    return 0;
}
