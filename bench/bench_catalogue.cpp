// The catalogue reload against the reference service, beside the bare fetch and decode of
// the same two lists; the four questions through the index beside a walk over the list;
// the JSON decoding beside QJsonDocument.
// usage: bench_catalogue SERVER_BIN [RUNS]
#include "bench_support.h"
#include "gendata.h"
#include "general/debug_log.h"
#include "general/json_reader.h"
#include "general/webservice.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "logic/service_protocol.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

constexpr int kCloud = 500;
constexpr int kMarket = 1000;

QString startService(QProcess &process, const QString &bin, const QString &data)
{
    process.start(bin, {"--listen", "127.0.0.1:0", "--data", data, "--hash-cost", "min"});
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(15000))
        out += process.readAllStandardOutput();
    const auto m = QRegularExpression(R"((http://127\.0\.0\.1:\d+))").match(QString::fromUtf8(out));
    return m.hasMatch() ? m.captured(1) : QString();
}

void publish(const Setup &s, const QString &id, const QString &policy)
{
    FormFields fields{{"id", id},         {"user_id", QString::number(AccessHandler().userId())},
                      {"track", s.track}, {"car", s.car()},
                      {"name", s.name},   {"content", s.content}};
    QCoro::waitFor(AccessHandler::getJsonListPost(Protocol::url(Protocol::kSaveSetup), fields));
    if (policy != "nobody") {
        FormFields change{{"id", id}, {"borrowing_policy", policy}};
        QCoro::waitFor(
            AccessHandler::getJsonListPost(Protocol::url(Protocol::kSetSharingInfo), change));
    }
}

bool account(const QString &name)
{
    QCoro::waitFor(AccessHandler().createAccount(name, "pw"));
    return QCoro::waitFor(AccessHandler().tryLogin(name, "pw")) &&
           AccessHandler::username() == name;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_catalogue SERVER_BIN [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    DebugLog::setStderrEnabled(false);

    QTemporaryDir home, data, config;
    gendata::Options options;
    options.home = QFile::encodeName(home.path()).toStdString();
    options.gridCars = 20;
    options.gridTracks = 10;
    options.gridFiles = 10;
    options.oddEntries = false;
    options.motecPairs = 0;
    gendata::generate(options);
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");

    QProcess service;
    const QString url = startService(service, QString::fromLocal8Bit(argv[1]), data.path());
    if (url.isEmpty()) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    AppState state(AppConfig{.settings = {.settingsFile = config.path() + "/settings.ini",
                                          .tokenFile = config.path() + "/token"},
                             .serviceUrl = url});
    if (!QTest::qWaitFor([&] { return state.settings().loaded; }, 10000))
        return 1;
    QCoro::waitFor(LocalManager().init());
    const SetupList local = LocalManager::localSetups();

    // Another user shares setups with everyone; the user publishes some of the local ones.
    if (!account("sharer"))
        return 1;
    for (int i = 0; i < kMarket; ++i) {
        const Setup &s = *local[i % local.size()];
        publish(Setup(SetupFields{.name = QString("shared %1.json").arg(i),
                                  .content = s.content,
                                  .track = s.track,
                                  .id = {}}),
                QString("m%1").arg(i), "everyone");
    }
    if (!account("bench"))
        return 1;
    for (int i = 0; i < kCloud; ++i)
        publish(*local[i], local[i]->id, "nobody");

    QCoro::waitFor(DataHandler::init({.blockLocal = true})); // warm: icons asked once
    std::vector<double> reload, fetch;
    for (int r = 0; r < runs; ++r) {
        reload.push_back(
            bench::timeMs([] { QCoro::waitFor(DataHandler::init({.blockLocal = true})); }));
        fetch.push_back(bench::timeMs([] {
            QCoro::waitFor(AccessHandler::getJsonListPost(Protocol::url(Protocol::kMySetups)));
            QCoro::waitFor(AccessHandler::getJsonListPost(Protocol::url(Protocol::kMarketSetups)));
        }));
    }
    const double reloadMs = bench::median(reload);
    const double fetchMs = bench::median(fetch);
    bench::figure("catalogue local setups", double(local.size()), 0);
    bench::figure("catalogue cloud setups", double(DataHandler::cloudSetups()->size()), 0);
    bench::figure("catalogue market setups", double(DataHandler::marketSetups().size()), 0);
    bench::figure("catalogue reload ms", reloadMs);
    bench::figure("catalogue bare fetch+decode ms", fetchMs);
    bench::figure("catalogue reload/fetch", reloadMs / fetchMs);

    // The four questions for every card of My Setups and the marketplace.
    const SetupList cards = DataHandler::allSetups() + DataHandler::marketSetups();
    int yes = 0;
    const double indexed = bench::timeMs([&] {
        for (const auto &s : cards)
            yes += DataHandler::isLocal(*s) + DataHandler::isOnline(*s) +
                   DataHandler::isShared(*s) + DataHandler::isOther(*s);
    });
    const SetupList cloud = *DataHandler::cloudSetups();
    const SetupList market = DataHandler::marketSetups();
    int walkYes = 0;
    const double walked = bench::timeMs([&] {
        for (const auto &s : cards) {
            for (const SetupList *list : {&local, &cloud, &cloud, &market})
                for (const auto &o : *list)
                    if (o->equals(*s)) {
                        ++walkYes;
                        break;
                    }
        }
    });
    bench::figure("questions cards", double(cards.size()), 0);
    bench::figure("questions indexed us per card", indexed * 1000 / double(cards.size()));
    bench::figure("questions list walk us per card", walked * 1000 / double(cards.size()));
    bench::figure("questions walk/indexed", walked / indexed);
    if (yes == 0 || walkYes == 0)
        std::fprintf(stderr, "no question answered yes\n");

    // Decoding the marketplace reply.
    QString body;
    {
        WebService web;
        FormFields fields{{"token", *AccessHandler::token()}};
        body = QCoro::waitFor(web.getURLString(Protocol::url(Protocol::kMarketSetups), fields));
    }
    const QByteArray utf8 = body.toUtf8();
    std::vector<double> ours, qt;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(bench::timeMs([&] { JsonReader::parseUtf8(utf8); }));
        qt.push_back(bench::timeMs([&] { QJsonDocument::fromJson(utf8); }));
    }
    bench::figure("json reply KB", double(utf8.size()) / 1024.0, 0);
    bench::figure("json ordered decode ms", bench::median(ours));
    bench::figure("json QJsonDocument ms", bench::median(qt));
    bench::figure("json ordered/QJsonDocument", bench::median(ours) / bench::median(qt));
    bench::figure("catalogue peak rss MB", bench::peakRssMb(), 1);

    service.terminate();
    service.waitForFinished(5000);
    return 0;
}
