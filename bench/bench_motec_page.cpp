// The MoTeC page opened on a folder of thousands of logs: built, laid out and drawn once,
// against the same page on the newest 50 of them. The page makes cards only for the rows
// in view, so the two should cost about the same.
//
// The page reads the logs' lap figures off the user-interface thread, so opening it on
// logs with figures (.ld and .ldx) should cost about what it costs on the same logs
// without them (the .ld files alone, copied to a second home): "with laps / without".
// Beside it, the time until the cards show the figures, with the library's cache cold
// (the first opening) and warm (every later one).
// usage: bench_motec_page HOME [RUNS]   (HOME holds the game's MoTeC folder)
#include "bench_support.h"
#include "logic/app_state.h"
#include "logic/local_manager.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"
#include "widgets/motec/motec.h"
#include "widgets/motec/motec_log_list_view.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThreadPool>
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

// Lets the reads that a page started end outside the time measured.
void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens the page, waits until its cards have the logs' figures and draws it; milliseconds.
double openUntilFigures(UiState &ui)
{
    QPixmap target(1280, 800);
    const double ms = bench::timeMs([&] {
        MoTec page(ui);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.resize(1280, 800);
        page.show();
        page.render(&target);
        QEventLoop loop;
        QObject::connect(&page, &MoTec::figuresRead, &loop, &QEventLoop::quit);
        loop.exec();
        page.render(&target);
    });
    settle();
    return ms;
}

// A home whose MoTeC folder holds the .ld files of `folder` without their .ldx.
bool copyLogsOnly(const QString &folder, const QString &home)
{
    const QString target = home + QStringLiteral("/Documents/Assetto Corsa Competizione/MoTeC");
    if (!QDir().mkpath(target))
        return false;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.ld")}, QDir::Files))
        if (!QFile::copy(folder + QLatin1Char('/') + name, target + QLatin1Char('/') + name))
            return false;
    return true;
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
    const double cold = openUntilFigures(ui); // also warms the image cache and the fonts
    open(ui, all);
    settle();

    // The same logs without their lap figures.
    QTemporaryDir bareHome, bareConfig;
    if (!state.local().motecFolder() ||
        !copyLogsOnly(*state.local().motecFolder(), bareHome.path()))
        return 1;
    bench::useHome(bareHome.path());
    AppState bare(bench::configIn(bareConfig.path()));
    if (!bench::settingsLoaded(bare))
        return 1;
    UiState bareUi(bare);
    QCoro::waitFor(bare.local().init());
    bare.local().stopWatch();
    const auto bareLogs = bare.local().motecLogs();
    open(bareUi, bareLogs);
    settle();

    std::vector<double> many, some, without, shown;
    for (int i = 0; i < runs; ++i) {
        many.push_back(open(ui, all));
        settle();
        some.push_back(open(ui, few));
        settle();
        without.push_back(open(bareUi, bareLogs));
        settle();
        shown.push_back(openUntilFigures(ui));
    }
    bench::figure(QStringLiteral("motec logs"), double(all->size()), 0);
    bench::figure(QStringLiteral("motec page open %1 ms").arg(all->size()), bench::median(many));
    bench::figure(QStringLiteral("motec page open 50 ms"), bench::median(some));
    bench::figure(QStringLiteral("motec page many/50"), bench::median(many) / bench::median(some));
    bench::figure(QStringLiteral("motec page open %1 without laps ms").arg(bareLogs->size()),
                  bench::median(without));
    bench::figure(QStringLiteral("motec page open %1 with laps / without").arg(all->size()),
                  bench::median(many) / bench::median(without));
    bench::figure(QStringLiteral("motec page figures shown %1 cold ms").arg(all->size()), cold);
    bench::figure(QStringLiteral("motec page figures shown %1 warm ms").arg(all->size()),
                  bench::median(shown));
    return 0;
}
