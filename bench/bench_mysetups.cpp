// My Setups with 100, 10,000 and 20,000 setups in the catalogue (the generated catalogue of
// the catalogue benchmark: local files, cloud setups and installed marketplace setups): the
// page opened to its first paint, one keystroke in the search field to the repaint, the
// whole list scrolled once, and the page's memory.
//
// usage: bench_mysetups [RUNS [DATA]]
//   Each size is measured in a process of its own, against its own bench_reply_server.
// usage: bench_mysetups --measure HOME URL RUNS
//   One size; prints its figures as "key=value" lines.
#include "app/my_app.h"
#include "bench_support.h"
#include "catalogue_data.h"
#include "general/debug_log.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "logic/setup_filter.h"
#include "widgets/navigator.h"
#include "widgets/routes/my_setups.h"
#include "widgets/setup_list.h"
#include "widgets/theme.h"
#include "widgets/ui_state.h"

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

int measure(const QString &home, const QString &url, int runs)
{
    bench::useHome(home);
    DebugLog::setStderrEnabled(false);
    QTemporaryDir config;
    AppState state(bench::configIn(config.path(), url));
    if (!bench::settingsLoaded(state))
        return 1;
    QCoro::waitFor(LocalManager().init());
    state.session.username = QString::fromLatin1(bench::kCatalogueUser);
    state.session.token = QStringLiteral("bench-token");
    DataHandler::InitOptions options{.blockLocal = true};
    QCoro::waitFor(DataHandler::init(std::move(options)));
    const qsizetype setups = DataHandler::allSetups().size();

    UiState ui;
    Navigator nav;
    MyApp::addRoutes(nav);
    Theme::fillBackground(&nav, Theme::kPage);
    nav.resize(1280, 800);
    nav.show();
    QTest::qWait(50);

    // Open to the first paint, then close; the pictures are in the cache after the first.
    const auto openOnce = [&] {
        QWidget *page = nav.open(QStringLiteral("/mysetups"));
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
            filter.filter(DataHandler::allSetups(), QString(), SetupFilter::kAny, SetupFilter::kAny,
                          QStringLiteral("name"));
        }));
    }

    auto *page = qobject_cast<MySetupView *>(openOnce());
    QCoreApplication::processEvents();

    // One keystroke: a letter typed, then taken back; each to its repaint. The page builds
    // its search texts while idle; the first keystroke, half a second after the page opened,
    // is counted apart.
    QTest::qWait(500);
    std::vector<double> keys;
    QLineEdit *search = page->searchField();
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

std::optional<QMap<QString, double>> measureSize(int count, int runs, const QString &data,
                                                 QTemporaryDir &temporary)
{
    // The same folders as the catalogue benchmark, so that both share the generated data.
    const QString root = data.isEmpty() ? temporary.path() + QStringLiteral("/%1").arg(count)
                                        : QStringLiteral("%1/catalogue-v1-%2").arg(data).arg(count);
    const QString home = root + "/home";
    const QString replies = root + "/replies";
    if (!QFile::exists(root + "/complete")) {
        QDir(home).removeRecursively();
        QDir(replies).removeRecursively();
        bench::writeCatalogue(home, replies, count);
        QDir().mkpath(root);
        if (!QFile(root + "/complete").open(QIODevice::WriteOnly))
            return std::nullopt;
    }
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationDirPath() + "/bench_reply_server", {replies});
    const QString url = QString::fromLatin1(lineOf(server));
    if (!url.startsWith("http://127.0.0.1:")) {
        std::fprintf(stderr, "bench_reply_server did not start\n");
        return std::nullopt;
    }
    QProcess measuring;
    measuring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    measuring.start(QCoreApplication::applicationFilePath(),
                    {"--measure", home, url, QString::number(runs)});
    QMap<QString, double> figures;
    for (QByteArray line = lineOf(measuring); !line.isEmpty() && line != "end";
         line = lineOf(measuring)) {
        const auto eq = line.indexOf('=');
        if (eq > 0)
            figures.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toDouble());
    }
    measuring.waitForFinished(-1);
    server.terminate();
    server.waitForFinished(5000);
    if (measuring.exitStatus() != QProcess::NormalExit || measuring.exitCode() != 0)
        return std::nullopt;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    Theme::apply(app);
    if (argc >= 5 && QByteArray(argv[1]) == "--measure")
        return measure(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       std::atoi(argv[4]));

    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    const QString data = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir temporary;
    std::printf("median of %d runs; each size in a process of its own, 1280 x 800 offscreen\n",
                runs);
    std::fflush(stdout);
    QMap<int, QMap<QString, double>> sizes;
    for (int count : {100, 10000, 20000}) {
        auto figures = measureSize(count, runs, data, temporary);
        if (!figures) {
            std::fprintf(stderr, "measuring %d setups failed\n", count);
            return 1;
        }
        sizes.insert(count, *figures);
        const QString n =
            count >= 1000 ? QStringLiteral("%1k").arg(count / 1000) : QString::number(count);
        bench::figure("mysetups " + n + " setups listed", figures->value("shown"), 0);
        bench::figure("mysetups " + n + " cards made", figures->value("cards"), 0);
        bench::figure("mysetups " + n + " open ms", figures->value("open_ms"));
        bench::figure("mysetups " + n + " open: filtering ms", figures->value("open_filter_ms"));
        bench::figure("mysetups " + n + " first keystroke (0.5 s after opening) ms",
                      figures->value("first_keystroke_ms"));
        bench::figure("mysetups " + n + " keystroke ms", figures->value("keystroke_ms"));
        bench::figure("mysetups " + n + " keystroke: filtering ms", figures->value("filter_ms"));
        bench::figure("mysetups " + n + " keystroke: showing ms", figures->value("show_ms"));
        bench::figure("mysetups " + n + " scroll ms per row", figures->value("scroll_row_ms"), 3);
        bench::figure("mysetups " + n + " page MB", figures->value("page_mb"), 1);
        bench::figure("mysetups " + n + " MB after all of it", figures->value("scrolled_mb"), 1);
        std::fflush(stdout);
    }
    bench::figure("mysetups open 10k/100", sizes[10000]["open_ms"] / sizes[100]["open_ms"]);
    bench::figure("mysetups keystroke 20k/10k",
                  sizes[20000]["keystroke_ms"] / sizes[10000]["keystroke_ms"]);
    bench::figure("mysetups keystroke 20k ms", sizes[20000]["keystroke_ms"]);
    bench::figure("mysetups page MB 20k beyond 100",
                  sizes[20000]["page_mb"] - sizes[100]["page_mb"], 1);
    return 0;
}
