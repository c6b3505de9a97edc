// My Setups and the Marketplace with 100, 10,000 and 20,000 setups in the catalogue and as
// many on the marketplace (the generated catalogue of the catalogue benchmark: local files,
// cloud setups, installed and other marketplace setups): the page opened to its first paint,
// one keystroke in the search field to the repaint, the whole list scrolled once, and the
// page's memory.
//
// usage: bench_mysetups [RUNS [DATA]]
//   Each size and page is measured in a process of its own, against the size's own
//   bench_reply_server.
// usage: bench_mysetups --measure HOME URL RUNS ROUTE
//   One size, the page of ROUTE ("/mysetups" or "/onlinesetups"); prints its figures as
//   "key=value" lines.
#include "app/my_app.h"
#include "bench_support.h"
#include "catalogue_data.h"
#include "general/debug_log.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "logic/setup_filter.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"
#include "widgets/setups/market_place_view.h"
#include "widgets/setups/my_setup_view.h"
#include "widgets/setups/setup_list_header.h"
#include "widgets/setups/setup_list_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <optional>

namespace {

void put(const char *key, double value)
{
    std::printf("%s=%.9g\n", key, value);
}

// The setups a page lists from.
SetupList sourceOf(AppState &state, const MySetupView *)
{
    return state.catalogue().allSetups();
}
SetupList sourceOf(AppState &state, const MarketPlaceView *)
{
    return state.catalogue().marketSetups();
}

template <typename Page>
int measure(const QString &home, const QString &url, int runs, const QString &route)
{
    bench::useHome(home);
    const DebugLog::Targets quietLog({}, false); // the figures alone on the terminal
    QTemporaryDir config;
    AppState state(bench::configIn(config.path(), url));
    if (!bench::settingsLoaded(state))
        return 1;
    QCoro::waitFor(state.local().init());
    state.access().setSession(QString::fromLatin1(bench::kCatalogueUser),
                              QStringLiteral("bench-token"));
    DataHandler::InitOptions options{.blockLocal = true};
    QCoro::waitFor(state.catalogue().init(std::move(options)));
    const qsizetype setups = sourceOf(state, static_cast<Page *>(nullptr)).size();

    UiState ui(state);
    Navigator nav;
    MyApp::addRoutes(nav, ui);
    Theme::fillBackground(&nav, Theme::kPage);
    nav.resize(1280, 800);
    nav.show();
    QTest::qWait(50);

    // Open to the first paint, then close; the pictures are in the cache after the first.
    const auto openOnce = [&] {
        QWidget *page = nav.open(route);
        page->repaint();
        return page;
    };
    // Memory from before the first page to the page settled (its search texts built), with
    // the caches its first drawing fills.
    const double rssBefore = bench::currentRssMb();
    openOnce();
    QTest::qWait(500);
    const double rssOpen = bench::currentRssMb();
    nav.close();
    QCoreApplication::processEvents();
    std::vector<double> open;
    for (int i = 0; i < runs; ++i) {
        open.push_back(bench::timeMs([&] { openOnce(); }));
        QCoreApplication::processEvents();
        nav.close();
        QCoreApplication::processEvents();
    }

    // The share of the filtering in an open: a new page's filter on the whole catalogue.
    std::vector<double> firstFilter;
    for (int i = 0; i < runs; ++i) {
        SetupFilter filter;
        firstFilter.push_back(bench::timeMs([&] {
            filter.filter(sourceOf(state, static_cast<Page *>(nullptr)), QString(),
                          SetupFilter::kAny, SetupFilter::kAny, QStringLiteral("name"));
        }));
    }

    auto *page = qobject_cast<Page *>(openOnce());
    QCoreApplication::processEvents();

    // One keystroke: a letter typed, then taken back; each to its repaint. The page builds
    // its search texts while idle; the first keystroke, half a second after the page opened,
    // is counted apart.
    QTest::qWait(500);
    std::vector<double> keys;
    QLineEdit *search = page->header()->searchField();
    const double firstKey = bench::timeMs([&] {
        QTest::keyClick(search, Qt::Key_E);
        page->repaint();
    });
    QTest::keyClick(search, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    for (int i = 0; i < runs; ++i) {
        keys.push_back(bench::timeMs([&] {
            QTest::keyClick(search, Qt::Key_E);
            page->repaint();
        }));
        keys.push_back(bench::timeMs([&] {
            QTest::keyClick(search, Qt::Key_Backspace);
            page->repaint();
        }));
        QCoreApplication::processEvents();
    }

    // The keystroke's parts: the filtering alone, and the list shown again alone.
    search->setText(QStringLiteral("e"));
    std::vector<double> filtering, showing;
    for (int i = 0; i < runs; ++i) {
        filtering.push_back(bench::timeMs([&] { page->filterUpdate(); }));
        showing.push_back(bench::timeMs([&] {
            page->redraw();
            page->repaint();
        }));
    }
    search->clear();
    QCoreApplication::processEvents();

    // The whole list once, a row at a time.
    SetupListView *list = page->list();
    QScrollBar *bar = list->verticalScrollBar();
    const int rows = int(list->setups().size());
    const double scroll = bench::timeMs([&] {
        for (int v = 0; v <= bar->maximum(); v += SetupListView::kRowHeight) {
            bar->setValue(v);
            list->viewport()->repaint();
        }
    });
    const double rssScrolled = bench::currentRssMb();

    put("setups", double(setups));
    put("shown", double(rows));
    put("cards", double(list->cardCount()));
    put("open_ms", bench::median(open));
    put("open_filter_ms", bench::median(firstFilter));
    put("first_keystroke_ms", firstKey);
    put("keystroke_ms", bench::median(keys));
    put("filter_ms", bench::median(filtering));
    put("show_ms", bench::median(showing));
    put("scroll_row_ms", rows > 0 ? scroll / rows : 0.0);
    put("page_mb", rssOpen - rssBefore);
    put("scrolled_mb", rssScrolled - rssBefore);
    std::printf("end\n");
    return 0;
}

QByteArray lineOf(QProcess &process)
{
    while (!process.canReadLine())
        if (!process.waitForReadyRead(-1))
            return {};
    return process.readLine().trimmed();
}

// The pages measured: the prefix of their figures and their route.
const std::pair<const char *, const char *> kPages[] = {{"mysetups", "/mysetups"},
                                                        {"market", "/onlinesetups"}};

// Runs one measuring process for the page of `route`; its figures.
std::optional<QMap<QString, double>> measurePage(const QString &home, const QString &url, int runs,
                                                 const QString &route)
{
    QProcess measuring;
    measuring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    measuring.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--measure"), home, url, QString::number(runs), route});
    QMap<QString, double> figures;
    for (QByteArray line = lineOf(measuring); !line.isEmpty() && line != "end";
         line = lineOf(measuring)) {
        const auto eq = line.indexOf('=');
        if (eq > 0)
            figures.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toDouble());
    }
    measuring.waitForFinished(-1);
    if (measuring.exitStatus() != QProcess::NormalExit || measuring.exitCode() != 0)
        return std::nullopt;
    return figures;
}

// The figures of each page (by its prefix) at one size.
std::optional<QMap<QString, QMap<QString, double>>>
measureSize(int count, int runs, const QString &data, QTemporaryDir &temporary)
{
    // The same folders as the catalogue benchmark, so that both share the generated data.
    const QString root = data.isEmpty() ? temporary.path() + QStringLiteral("/%1").arg(count)
                                        : QStringLiteral("%1/catalogue-v1-%2").arg(data).arg(count);
    const QString home = root + QStringLiteral("/home");
    const QString replies = root + QStringLiteral("/replies");
    if (!QFile::exists(root + QStringLiteral("/complete"))) {
        QDir(home).removeRecursively();
        QDir(replies).removeRecursively();
        bench::writeCatalogue(home, replies, count);
        QDir().mkpath(root);
        if (!QFile(root + QStringLiteral("/complete")).open(QIODevice::WriteOnly))
            return std::nullopt;
    }
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_reply_server"),
                 {replies});
    const QString url = QString::fromLatin1(lineOf(server));
    if (!url.startsWith(QStringLiteral("http://127.0.0.1:"))) {
        std::fprintf(stderr, "bench_reply_server did not start\n");
        return std::nullopt;
    }
    QMap<QString, QMap<QString, double>> pages;
    for (const auto &[prefix, route] : kPages) {
        auto figures = measurePage(home, url, runs, QString::fromLatin1(route));
        if (!figures)
            break;
        pages.insert(QString::fromLatin1(prefix), *figures);
    }
    server.terminate();
    server.waitForFinished(5000);
    if (pages.size() != int(std::size(kPages)))
        return std::nullopt;
    return pages;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    Theme::apply(app);
    if (argc >= 6 && QByteArray(argv[1]) == "--measure") {
        const QString home = QString::fromLocal8Bit(argv[2]);
        const QString url = QString::fromLocal8Bit(argv[3]);
        const QString route = QString::fromLocal8Bit(argv[5]);
        if (route == QLatin1String("/onlinesetups"))
            return measure<MarketPlaceView>(home, url, std::atoi(argv[4]), route);
        return measure<MySetupView>(home, url, std::atoi(argv[4]), route);
    }

    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    const QString data = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir temporary;
    std::printf("median of %d runs; each size and page in a process of its own, 1280 x 800 "
                "offscreen\n",
                runs);
    std::fflush(stdout);
    QMap<QString, QMap<int, QMap<QString, double>>> sizes; // page, size, figure
    for (int count : {100, 10000, 20000}) {
        auto pages = measureSize(count, runs, data, temporary);
        if (!pages) {
            std::fprintf(stderr, "measuring %d setups failed\n", count);
            return 1;
        }
        const QString n =
            count >= 1000 ? QStringLiteral("%1k").arg(count / 1000) : QString::number(count);
        for (const auto &[prefixText, route] : kPages) {
            const QString prefix = QString::fromLatin1(prefixText);
            const QMap<QString, double> &figures = (*pages)[prefix];
            sizes[prefix].insert(count, figures);
            const QString p = prefix + QStringLiteral(" ") + n;
            bench::figure(p + QStringLiteral(" setups listed"),
                          figures.value(QStringLiteral("shown")), 0);
            bench::figure(p + QStringLiteral(" cards made"), figures.value(QStringLiteral("cards")),
                          0);
            bench::figure(p + QStringLiteral(" open ms"), figures.value(QStringLiteral("open_ms")));
            bench::figure(p + QStringLiteral(" open: filtering ms"),
                          figures.value(QStringLiteral("open_filter_ms")));
            bench::figure(p + QStringLiteral(" first keystroke (0.5 s after opening) ms"),
                          figures.value(QStringLiteral("first_keystroke_ms")));
            bench::figure(p + QStringLiteral(" keystroke ms"),
                          figures.value(QStringLiteral("keystroke_ms")));
            bench::figure(p + QStringLiteral(" keystroke: filtering ms"),
                          figures.value(QStringLiteral("filter_ms")));
            bench::figure(p + QStringLiteral(" keystroke: showing ms"),
                          figures.value(QStringLiteral("show_ms")));
            bench::figure(p + QStringLiteral(" scroll ms per row"),
                          figures.value(QStringLiteral("scroll_row_ms")), 3);
            bench::figure(p + QStringLiteral(" page MB"), figures.value(QStringLiteral("page_mb")),
                          1);
            bench::figure(p + QStringLiteral(" MB after all of it"),
                          figures.value(QStringLiteral("scrolled_mb")), 1);
        }
        std::fflush(stdout);
    }
    for (const auto &[prefixText, route] : kPages) {
        const QString prefix = QString::fromLatin1(prefixText);
        auto &bySize = sizes[prefix];
        bench::figure(prefix + QStringLiteral(" open 10k/100"),
                      bySize[10000][QStringLiteral("open_ms")] /
                          bySize[100][QStringLiteral("open_ms")]);
        bench::figure(prefix + QStringLiteral(" keystroke 20k/10k"),
                      bySize[20000][QStringLiteral("keystroke_ms")] /
                          bySize[10000][QStringLiteral("keystroke_ms")]);
        bench::figure(prefix + QStringLiteral(" keystroke 20k ms"),
                      bySize[20000][QStringLiteral("keystroke_ms")]);
        bench::figure(
            prefix + QStringLiteral(" page MB 20k beyond 100"),
            bySize[20000][QStringLiteral("page_mb")] - bySize[100][QStringLiteral("page_mb")], 1);
    }
    return 0;
}
