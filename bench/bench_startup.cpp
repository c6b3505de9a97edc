// The start from a saved session until My Setups is loaded (the version check, the
// catalogue with its car icons and the marketplace, the friends list) against the
// reference service holding a realistic catalogue: 200 setups of the user (also local
// files), 2,000 shared by others in the marketplace, 30 cars. Between the program and the
// service stands a proxy that adds 25 ms each way (a 50 ms round trip) and costs a new
// connection one round trip for its handshake.
//
// usage: bench_startup SERVER_BIN [RUNS]
// Prints the requests of one start, the connections they took, and the start's time over
// N round trips (1.0 would be one round trip per request and nothing else).
//
// It uses only the program's public start-up operations, so the same file builds against
// an older tree for a side-by-side figure.
#include "bench_support.h"
#include "delay_proxy.h"
#include "gendata.h"
#include "general/debug_log.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/data_handler.h"
#include "logic/startup.h"
#include "service_process.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <tuple>

namespace {

constexpr int kOneWayMs = 25;
constexpr int kOwnSetups = 200;
constexpr int kMarketSetups = 2000;
constexpr int kCars = 30;
constexpr int kOtherUsers = 10;
const QString kUser = QStringLiteral("driver");

// The seeding client: plain posts straight to the service, one after the other.
class Seeder {
public:
    explicit Seeder(QString base) : base_(std::move(base)) {}

    using Fields = QList<std::pair<QString, QString>>;

    QNetworkReply *start(const QString &path, const Fields &fields)
    {
        QUrlQuery form;
        for (const auto &[key, value] : fields)
            form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        QNetworkRequest request(QUrl(base_ + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
        return manager_.post(request, form.query(QUrl::FullyEncoded).toUtf8());
    }

    static QByteArray finish(QNetworkReply *reply)
    {
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        const QByteArray body = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString path = reply->url().path();
        reply->deleteLater();
        if (status != 200)
            throw std::runtime_error("seeding " + path.toStdString() + " gave status " +
                                     std::to_string(status) + ": " + body.toStdString());
        return body;
    }

    QByteArray post(const QString &path, const Fields &fields)
    {
        return finish(start(path, fields));
    }

    // Sends the requests several at a time (the service answers them in parallel).
    void postAll(const QList<std::pair<QString, Fields>> &requests)
    {
        QList<QNetworkReply *> running;
        for (const auto &[path, fields] : requests) {
            running.append(start(path, fields));
            if (running.size() >= 6)
                finish(running.takeFirst());
        }
        for (QNetworkReply *reply : running)
            finish(reply);
    }

    // Creates the account and returns its token.
    QString account(const QString &name)
    {
        post("/tuneshelf/createAccount.php", {{"username", name}, {"password", "pw"}});
        const QByteArray reply =
            post("/tuneshelf/login.php", {{"username", name}, {"password", "pw"}});
        const auto start = reply.indexOf("\"token\"");
        const auto open = reply.indexOf('"', reply.indexOf(':', start) + 1);
        return QString::fromUtf8(reply.mid(open + 1, reply.indexOf('"', open + 1) - open - 1));
    }

    // Publishes the setups (id, setup, policy) of the user with `token`.
    void publish(const QString &token,
                 const QList<std::tuple<QString, gendata::SetupFile, QString>> &setups)
    {
        const QString userId = token.section('~', 1, 1);
        QList<std::pair<QString, Fields>> saves;
        QList<std::pair<QString, Fields>> policies;
        for (const auto &[id, setup, policy] : setups) {
            saves.append({"/tuneshelf/saveSetup.php",
                          {{"id", id},
                           {"user_id", userId},
                           {"track", QString::fromStdString(setup.track)},
                           {"car", QString::fromStdString(setup.car)},
                           {"name", QString::fromStdString(setup.name)},
                           {"content", QString::fromStdString(setup.content)},
                           {"token", token}}});
            if (policy != "nobody")
                policies.append({"/tuneshelf/setSharinginfo.php",
                                 {{"id", id}, {"borrowing_policy", policy}, {"token", token}}});
        }
        postAll(saves);
        postAll(policies);
    }

private:
    QString base_;
    QNetworkAccessManager manager_;
};

// `count` setups over exactly kCars cars.
std::vector<gendata::SetupFile> setupsOverCars(int count, std::uint32_t seed)
{
    std::vector<gendata::SetupFile> setups = gendata::makeSetups(count, seed);
    std::mt19937 rng(seed);
    const auto &cars = gendata::carIds();
    for (int i = 0; i < count; ++i) {
        auto &s = setups[size_t(i)];
        s.car = i % kCars < int(cars.size()) ? cars[size_t(i % kCars)]
                                             : "car_" + std::to_string(i % kCars);
        s.folder = s.car;
        s.name = "setup_" + std::to_string(seed) + "_" + std::to_string(i) + ".json";
        s.content = gendata::setupJson(rng, s.car);
    }
    return setups;
}

QString md5(const std::string &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex());
}

struct Figures {
    qsizetype setups = 0; // My Setups' list
    qsizetype market = 0; // the marketplace's
    int requests = 0;
    int connections = 0;
    double ms = 0;
};

// One start, from the saved session until My Setups would open.
Figures measure(const QString &configFolder, bench::DelayProxy &proxy)
{
    AppState state(bench::configIn(configFolder, proxy.url()));
    if (!bench::settingsLoaded(state))
        throw std::runtime_error("the settings did not load");
    proxy.resetCounts();
    QElapsedTimer clock;
    clock.start();
    bool opened = false;
    if (!QCoro::waitFor(Startup::restoreSession()))
        throw std::runtime_error("no saved session");
    QCoro::waitFor(AccessHandler().getVersionInfo());
    StartupHooks hooks{.openMySetups = [&] { opened = true; }};
    QCoro::waitFor(Startup::load(std::move(hooks)));
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!opened)
        throw std::runtime_error("the start did not reach My Setups");
    return {DataHandler::allSetups().size(), DataHandler::marketSetups().size(), proxy.requests(),
            proxy.connections(), ms};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup SERVER_BIN [RUNS]\n");
        return 2;
    }
    qputenv("TUNESHELF_SERVER_BIN", argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const DebugLog::Targets quietLog({}, false); // the figures alone on the terminal

    QTemporaryDir home;
    bench::useHome(home.path());
    // The service's database in memory when it can be: seeding writes 4,000 times.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    // Eleven accounts from one address: past the service's hourly limit for new accounts.
    ServiceProcess service({QStringLiteral("--account-limit"), QStringLiteral("100")});

    // The catalogue: the user's setups are local files and published; others share theirs.
    Seeder seed(service.url());
    const QString token = seed.account(kUser);
    const auto own = setupsOverCars(kOwnSetups, 7);
    const QString setups = home.path() + "/Documents/Assetto Corsa Competizione/Setups";
    QDir().mkpath(home.path() + "/Documents/Assetto Corsa Competizione/MoTeC");
    QList<std::tuple<QString, gendata::SetupFile, QString>> ownPublished;
    for (size_t i = 0; i < own.size(); ++i) {
        const auto &s = own[i];
        const QString folder =
            setups + "/" + QString::fromStdString(s.folder) + "/" + QString::fromStdString(s.track);
        QDir().mkpath(folder);
        QFile file(folder + "/" + QString::fromStdString(s.name));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(s.content.data(), qint64(s.content.size())) != qint64(s.content.size()))
            throw std::runtime_error("cannot write a setup file");
        ownPublished.append({md5(s.content), s, i % 10 == 0 ? "everyone" : "nobody"});
    }
    seed.publish(token, ownPublished);
    const auto market = setupsOverCars(kMarketSetups, 11);
    for (int u = 0; u < kOtherUsers; ++u) {
        const QString other = seed.account(QStringLiteral("racer%1").arg(u));
        QList<std::tuple<QString, gendata::SetupFile, QString>> shared;
        for (int i = u; i < kMarketSetups; i += kOtherUsers)
            shared.append({md5(market[size_t(i)].content + std::to_string(i)), market[size_t(i)],
                           "everyone"});
        seed.publish(other, shared);
    }

    // The saved session of an earlier run.
    const QString config = home.path() + "/config";
    {
        AppState state(bench::configIn(config));
        if (!bench::settingsLoaded(state))
            throw std::runtime_error("the settings did not load");
        state.settings().updateSetting("token", token);
    }

    bench::DelayProxy proxy(service.url(), kOneWayMs);
    std::vector<double> ratios;
    Figures last;
    for (int run = 0; run < runs; ++run) {
        last = measure(config, proxy);
        ratios.push_back(last.ms / (last.requests * 2.0 * kOneWayMs));
    }
    bench::figure("startup setups listed", double(last.setups), 0);
    bench::figure("startup marketplace setups", double(last.market), 0);
    bench::figure("startup requests", last.requests, 0);
    bench::figure("startup connections", last.connections, 0);
    bench::figure("startup ms", last.ms, 0);
    bench::figure("startup / round trips", bench::median(ratios), 2);
    return 0;
}
