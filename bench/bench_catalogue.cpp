// The catalogue at 10,000 and 20,000 setups of each kind (local files, cloud setups,
// marketplace setups): the reload without its network share, the four questions for every
// setup of the three lists, peak memory, and the JSON decoding of the marketplace reply, each
// beside its baseline, with the 20k/10k ratios that show whether the work grows linearly.
//
// usage: bench_catalogue [RUNS [DATA]]
//   Writes the setup files and the service's replies of both sizes (below DATA, where they
//   are kept for the next time, or in a temporary folder), serves each size's
//   replies from its own bench_reply_server (found beside this program) on 127.0.0.1, and
//   measures each size in a process of its own, so that neither the server nor the other
//   size counts towards the memory figures. The two sizes take turns run by run, so that a
//   change in the machine's load during the benchmark falls on both alike.
// usage: bench_catalogue --measure HOME URL REPLIES
//   One size. Scans, loads once, prints "ready"; then answers each line "run" with one line
//   of "key=value" figures, and "finish" with the closing figures, one "key=value" a line.
#include "bench_support.h"
#include "catalogue_data.h"
#include "general/debug_log.h"
#include "general/form_fields.h"
#include "general/json_reader.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "logic/service_protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>
#include <string>

namespace {

using Figures = QMap<QString, double>;

// One request exactly as a load sends it, the body read and nothing done with it: the
// network's share of a load.
QCoro::Task<qsizetype> bareExchange(AppState &state, const char *path)
{
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request{QUrl(Protocol::url(state.serviceBaseUrl(), path))};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
    const FormFields fields{{Protocol::Key::token, state.access().token().value_or(QString())}};
    std::unique_ptr<QNetworkReply> reply(manager.post(request, fields.encoded()));
    co_await reply.get();
    co_return reply->readAll().size();
}

struct Answers {
    int local = 0;
    int online = 0;
    int shared = 0;
    int other = 0;
    bool operator==(const Answers &) const = default;
};

Answers askIndexed(AppState &state, const SetupList &setups)
{
    Answers a;
    for (const auto &s : setups) {
        a.local += state.catalogue().isLocal(*s);
        a.online += state.catalogue().isOnline(*s);
        a.shared += state.catalogue().isShared(*s);
        a.other += state.catalogue().isOther(*s);
    }
    return a;
}

// The four questions by a walk over the lists, as they were answered before the index.
Answers askByWalk(AppState &state, const SetupList &setups, const SetupList &local,
                  const SetupList &cloud, const SetupList &market)
{
    const auto own = state.access().username();
    const auto any = [](const SetupList &list, const Setup &s, auto &&also) {
        return std::any_of(list.begin(), list.end(),
                           [&](const SetupPtr &o) { return o->equals(s) && also(*o); });
    };
    const auto always = [](const Setup &) { return true; };
    Answers a;
    for (const auto &s : setups) {
        a.local += any(local, *s, always);
        a.online += any(cloud, *s, always);
        a.shared += any(cloud, *s, [](const Setup &o) {
            return o.borrowingPolicy != Protocol::Policy::nobody;
        });
        a.other += any(market, *s, [&](const Setup &o) { return o.username != own; });
    }
    return a;
}

volatile size_t touchSink = 0;

// Reads each setup's key hash: as many setup records as a pass of questions touches first.
void touchEach(const SetupList &setups)
{
    size_t sum = 0;
    for (const auto &s : setups)
        sum += s->keyHash();
    touchSink = sum;
}

void put(const char *key, double value, char end = '\n')
{
    std::printf("%s=%.9g%c", key, value, end);
}

SetupList allThreeLists(AppState &state)
{
    const DataHandler &catalogue = state.catalogue();
    return catalogue.localSetups() + catalogue.cloudSetups().value_or(SetupList()) +
           catalogue.marketSetups();
}

// One load, the questions twice and the bare exchange, as one line of figures.
void measureOnce(AppState &state)
{
    // Wall time, and CPU time of this process (all threads).
    double cpu = bench::cpuMs();
    double faults = bench::minorFaults();
    const double load =
        bench::timeMs([&] { QCoro::waitFor(state.catalogue().init({.blockLocal = true})); });
    const double loadCpu = bench::cpuMs() - cpu;
    const double loadFaults = bench::minorFaults() - faults;

    const SetupList asked = allThreeLists(state);
    // The first questions after a load build the indexes of the new lists. The passes after
    // it take a few milliseconds, so each is the best of five, beside the best of five passes
    // that only read each setup's key hash: the memory's own share of a pass.
    const double firstAsk = bench::timeMs([&] { askIndexed(state, asked); });
    std::vector<double> next, touch;
    for (int i = 0; i < 5; ++i) {
        next.push_back(bench::timeMs([&] { askIndexed(state, asked); }));
        touch.push_back(bench::timeMs([&] { touchEach(asked); }));
    }
    const double nextAsk = *std::min_element(next.begin(), next.end());
    const double touchEachMs = *std::min_element(touch.begin(), touch.end());

    qsizetype bytes = 0;
    cpu = bench::cpuMs();
    faults = bench::minorFaults();
    const double exchange = bench::timeMs([&] {
        bytes = QCoro::waitFor(bareExchange(state, Protocol::kMySetups)) +
                QCoro::waitFor(bareExchange(state, Protocol::kMarketSetups));
    });
    const double exchangeCpu = bench::cpuMs() - cpu;
    const double exchangeFaults = bench::minorFaults() - faults;

    put("load_ms", load, ' ');
    put("load_cpu_ms", loadCpu, ' ');
    put("exchange_ms", exchange, ' ');
    put("exchange_cpu_ms", exchangeCpu, ' ');
    put("load_net_ms", load - exchange, ' ');
    put("load_net_cpu_ms", loadCpu - exchangeCpu, ' ');
    put("load_faults_k", loadFaults / 1000.0, ' ');
    put("exchange_faults_k", exchangeFaults / 1000.0, ' ');
    put("ask_first_ms", firstAsk, ' ');
    put("ask_next_ms", nextAsk, ' ');
    put("touch_ms", touchEachMs, ' ');
    put("exchange_mb", double(bytes) / (1024.0 * 1024.0));
}

// The figures that need no repeating; the walk and the JSON decoding come after the peak
// memory is taken, so that they do not count towards it.
bool finish(AppState &state, const QString &replies, double rssScanned)
{
    put("rss_peak_mb", bench::peakRssMb());
    put("rss_scanned_mb", rssScanned);
    const SetupList asked = allThreeLists(state);
    const Answers answers = askIndexed(state, asked);
    put("local", double(state.catalogue().localSetups().size()));
    put("cloud", double(state.catalogue().cloudSetups().value_or(SetupList()).size()));
    put("market", double(state.catalogue().marketSetups().size()));
    put("merged", double(state.catalogue().allSetups().size()));
    put("asked", double(asked.size()));
    put("yes_local", answers.local);
    put("yes_online", answers.online);
    put("yes_shared", answers.shared);
    put("yes_other", answers.other);

    // The walk on a sample (all of them would take minutes), checked against the index; the
    // indexed figure per setup comes from the whole passes.
    SetupList sample;
    const qsizetype step = std::max<qsizetype>(1, asked.size() / 300);
    for (qsizetype i = 0; i < asked.size(); i += step)
        sample.append(asked[i]);
    const SetupList local = state.catalogue().localSetups();
    const SetupList cloud = state.catalogue().cloudSetups().value_or(SetupList());
    const SetupList market = state.catalogue().marketSetups();
    Answers walked;
    const double walkMs =
        bench::timeMs([&] { walked = askByWalk(state, sample, local, cloud, market); });
    if (!(walked == askIndexed(state, sample))) {
        std::fprintf(stderr, "the index and the walk answer differently\n");
        return false;
    }
    put("ask_walk_us", walkMs * 1000.0 / double(sample.size()));

    // Decoding the marketplace reply, in order, beside QJsonDocument (which sorts members).
    QFile marketReply(replies + QString::fromLatin1(Protocol::kMarketSetups));
    if (!marketReply.open(QIODevice::ReadOnly))
        return false;
    const QByteArray utf8 = marketReply.readAll();
    std::vector<double> ours, qt;
    for (int r = 0; r < 3; ++r) {
        ours.push_back(bench::timeMs([&] { JsonReader::parseUtf8(utf8); }));
        qt.push_back(bench::timeMs([&] { QJsonDocument::fromJson(utf8); }));
    }
    put("json_ms", bench::median(ours));
    put("json_qt_ms", bench::median(qt));
    return true;
}

int measure(const QString &home, const QString &url, const QString &replies)
{
    bench::useHome(home);
    const DebugLog::Targets quietLog({}, false); // the figures alone on the terminal

    QTemporaryDir config;
    AppState state(bench::configIn(config.path(), url));
    if (!bench::settingsLoaded(state))
        return 1;
    QCoro::waitFor(state.local().init());
    const double rssScanned = bench::currentRssMb();
    state.access().setSession(QString::fromLatin1(bench::kCatalogueUser),
                              QStringLiteral("bench-token"));

    // The first load asks for the car icons and the friends list; later loads do not.
    QCoro::waitFor(state.catalogue().init({.blockLocal = true}));
    std::printf("ready\n");
    std::fflush(stdout);

    for (std::string command; std::getline(std::cin, command);) {
        if (command == "run") {
            measureOnce(state);
        } else if (command == "finish") {
            const bool ok = finish(state, replies, rssScanned);
            std::printf("end\n");
            std::fflush(stdout);
            return ok ? 0 : 1;
        }
        std::fflush(stdout);
    }
    return 1;
}

// The next line a child prints; empty when it ended first.
QByteArray lineOf(QProcess &process)
{
    while (!process.canReadLine())
        if (!process.waitForReadyRead(-1))
            return {};
    return process.readLine().trimmed();
}

void addFigures(const QByteArray &line, QMap<QString, std::vector<double>> &into)
{
    for (const QByteArray &pair : line.split(' ')) {
        const auto eq = pair.indexOf('=');
        if (eq > 0)
            into[QString::fromLatin1(pair.left(eq))].push_back(pair.mid(eq + 1).toDouble());
    }
}

// One size: its files and replies, the server for them and the measuring process.
struct Size {
    int count = 0;
    std::optional<QTemporaryDir> temporary; // without a data folder
    QProcess server;
    QProcess measuring;
    QMap<QString, std::vector<double>> samples;

    // The files of this size below `data` (written unless a complete set is there), or in a
    // temporary folder when `data` is empty.
    bool start(const QString &data)
    {
        // The version in the name goes up whenever the generated catalogue changes.
        const QString root = data.isEmpty()
                                 ? temporary.emplace().path()
                                 : QStringLiteral("%1/catalogue-v1-%2").arg(data).arg(count);
        const QString home = root + QStringLiteral("/home");
        const QString replies = root + QStringLiteral("/replies");
        const QString complete = root + QStringLiteral("/complete");
        if (!QFile::exists(complete)) {
            QDir(home).removeRecursively();
            QDir(replies).removeRecursively();
            bench::writeCatalogue(home, replies, count);
            if (!QFile(complete).open(QIODevice::WriteOnly))
                return false;
        }

        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_reply_server"),
                     {replies});
        const QString url = QString::fromLatin1(lineOf(server));
        if (!url.startsWith(QStringLiteral("http://127.0.0.1:"))) {
            std::fprintf(stderr, "bench_reply_server did not start\n");
            return false;
        }
        measuring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        measuring.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--measure"), home, url, replies});
        if (lineOf(measuring) != "ready") {
            std::fprintf(stderr, "measuring %d setups did not start\n", count);
            return false;
        }
        return true;
    }

    bool run()
    {
        measuring.write("run\n");
        measuring.waitForBytesWritten(-1);
        const QByteArray line = lineOf(measuring);
        addFigures(line, samples);
        return !line.isEmpty();
    }

    std::optional<Figures> finish()
    {
        measuring.write("finish\n");
        measuring.waitForBytesWritten(-1);
        Figures figures;
        for (QByteArray line = lineOf(measuring); !line.isEmpty() && line != "end";
             line = lineOf(measuring)) {
            QMap<QString, std::vector<double>> one;
            addFigures(line, one);
            for (auto it = one.cbegin(); it != one.cend(); ++it)
                figures.insert(it.key(), it.value().front());
        }
        measuring.waitForFinished(-1);
        server.terminate();
        server.waitForFinished(5000);
        if (measuring.exitStatus() != QProcess::NormalExit || measuring.exitCode() != 0)
            return std::nullopt;
        for (auto it = samples.cbegin(); it != samples.cend(); ++it)
            figures.insert(it.key(), bench::median(it.value()));
        return figures;
    }

    ~Size()
    {
        for (QProcess *p : {&measuring, &server})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }
};

struct Row {
    const char *label;
    QString key;
    int decimals;
};

int compare(int runs, const QString &data)
{
    std::printf("median of %d runs, the two sizes taking turns; DataHandler::init({.blockLocal = "
                "true}) after one local scan, replies served from 127.0.0.1\n",
                runs);
    std::printf("excluding the network = each load minus the bare exchange of the same two "
                "replies right after it\n");
    std::fflush(stdout);

    Size small, large;
    small.count = 10000;
    large.count = 20000;
    if (!small.start(data) || !large.start(data))
        return 1;
    for (int r = 0; r < runs; ++r)
        if (!small.run() || !large.run())
            return 1;
    auto a = small.finish();
    auto b = large.finish();
    if (!a || !b) {
        std::fprintf(stderr, "a measuring process failed\n");
        return 1;
    }
    for (Figures *f : {&*a, &*b})
        f->insert(QStringLiteral("ask_indexed_us"), f->value(QStringLiteral("ask_next_ms")) *
                                                        1000.0 / f->value(QStringLiteral("asked")));

    const Row rows[] = {
        {"setups: local", QStringLiteral("local"), 0},
        {"        cloud", QStringLiteral("cloud"), 0},
        {"        marketplace (after the friends filter)", QStringLiteral("market"), 0},
        {"        My Setups (cloud + local without twin)", QStringLiteral("merged"), 0},
        {"load ms, excluding the network", QStringLiteral("load_net_ms"), 1},
        {"  whole load ms", QStringLiteral("load_ms"), 1},
        {"  bare exchange of the replies ms (baseline)", QStringLiteral("exchange_ms"), 1},
        {"  replies MB", QStringLiteral("exchange_mb"), 1},
        {"load cpu ms, excluding the network", QStringLiteral("load_net_cpu_ms"), 1},
        {"  whole load cpu ms", QStringLiteral("load_cpu_ms"), 1},
        {"  bare exchange cpu ms (baseline)", QStringLiteral("exchange_cpu_ms"), 1},
        {"  fresh pages per load, thousands", QStringLiteral("load_faults_k"), 1},
        {"  fresh pages per bare exchange, thousands", QStringLiteral("exchange_faults_k"), 1},
        {"questions: setups asked (local+cloud+market)", QStringLiteral("asked"), 0},
        {"  four questions, first pass after a load ms", QStringLiteral("ask_first_ms"), 1},
        {"  four questions, next pass ms (best of 5)", QStringLiteral("ask_next_ms"), 1},
        {"  one read of each setup ms (best of 5; baseline)", QStringLiteral("touch_ms"), 1},
        {"  us per setup, indexed (next pass)", QStringLiteral("ask_indexed_us"), 2},
        {"  us per setup, walk over the lists (baseline)", QStringLiteral("ask_walk_us"), 2},
        {"  isLocal yes", QStringLiteral("yes_local"), 0},
        {"  isOnline yes", QStringLiteral("yes_online"), 0},
        {"  isShared yes", QStringLiteral("yes_shared"), 0},
        {"  isOther yes", QStringLiteral("yes_other"), 0},
        {"peak rss MB", QStringLiteral("rss_peak_mb"), 1},
        {"  rss after the local scan MB", QStringLiteral("rss_scanned_mb"), 1},
        {"json decode of the marketplace reply ms", QStringLiteral("json_ms"), 1},
        {"  QJsonDocument ms (baseline)", QStringLiteral("json_qt_ms"), 1},
    };
    const auto ratio = [&](const QString &key) {
        return b->value(key) / std::max(a->value(key), 1e-9);
    };
    std::printf("%-52s %12s %12s %8s\n", "", "10k", "20k", "20k/10k");
    for (const Row &row : rows)
        std::printf("%-52s %12.*f %12.*f %8.2f\n", row.label, row.decimals, a->value(row.key),
                    row.decimals, b->value(row.key), ratio(row.key));
    std::printf("catalogue 20k/10k: %.2f\n", ratio(QStringLiteral("load_net_ms")));
    std::printf("questions 20k/10k: %.2f (first pass, the index builds included)\n",
                ratio(QStringLiteral("ask_first_ms")));
    std::printf("questions next pass 20k/10k: %.2f (one read of each setup: %.2f)\n",
                ratio(QStringLiteral("ask_next_ms")), ratio(QStringLiteral("touch_ms")));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QStringLiteral("--measure")) {
        if (args.size() != 5) {
            std::fprintf(stderr, "usage: bench_catalogue --measure HOME URL REPLIES\n");
            return 2;
        }
        return measure(args[2], args[3], args[4]);
    }
    return compare(args.size() > 1 ? std::max(1, args[1].toInt()) : 7, args.value(2));
}
