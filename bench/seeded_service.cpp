/*
 * Fills a running service with accounts and setups over HTTP, and puts the main user's setups on
 * disk as well. seedCatalogue drives it: it logs the user in, generates setups, writes and
 * publishes them, then spreads a second batch over other accounts. Requests go through a start and
 * finish pair, which post uses singly and postAll uses to overlap several. A status other than 200
 * throws and ends the seeding. Fixed seeds make the generated setups repeatable.
 */
#include "seeded_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <random>
#include <stdexcept>

namespace bench {

// The returned reply must be handed to finish(), which frees it.
QNetworkReply *Seeder::start(const QString &path, const Fields &fields)
{
    QUrlQuery form;
    // Values are encoded beforehand because QUrlQuery leaves a plus sign alone, and a form decoder
    // reads that as a space: "a+b" goes out as "a%2Bb". Keys are not encoded, so they have to be
    // plain.
    for (const auto &[key, value] : fields)
        form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QNetworkRequest request(QUrl(base_ + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
    return manager_.post(request, form.query(QUrl::FullyEncoded).toUtf8());
}

QByteArray Seeder::finish(QNetworkReply *reply)
{
    // A reply may have finished while the loop ran for another one. Its signal would not come
    // again, so waiting for it would never end.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QByteArray body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString path = reply->url().path();
    reply->deleteLater();
    // A request that got no HTTP answer has no status attribute, reads as 0 and throws here too.
    if (status != 200)
        throw std::runtime_error("seeding " + path.toStdString() + " gave status " +
                                 std::to_string(status) + ": " + body.toStdString());
    return body;
}

QByteArray Seeder::post(const QString &path, const Fields &fields)
{
    return finish(start(path, fields));
}

// Keeps at most six requests under way, waiting for the oldest once the sixth has started.
// Requests of one batch may be handled in any order, so those that depend on each other belong in
// separate calls.
void Seeder::postAll(const QList<std::pair<QString, Fields>> &requests)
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

QString Seeder::account(const QString &name)
{
    post(QStringLiteral("/tuneshelf/createAccount.php"), {{QStringLiteral("username"), name}, {QStringLiteral("password"), QStringLiteral("pw")}});
    const QByteArray reply =
        post(QStringLiteral("/tuneshelf/login.php"), {{QStringLiteral("username"), name}, {QStringLiteral("password"), QStringLiteral("pw")}});
    // Takes the token by position: in {"token":"abc"} the opening quote is at 9 and the closing
    // one at 13, so 3 characters are read from 10. Escapes are not decoded.
    const auto start = reply.indexOf("\"token\"");
    const auto open = reply.indexOf('"', reply.indexOf(':', start) + 1);
    return QString::fromUtf8(reply.mid(open + 1, reply.indexOf('"', open + 1) - open - 1));
}

void Seeder::publish(const QString &token,
                     const QList<std::tuple<QString, gendata::SetupFile, QString>> &setups)
{
    // The user id is the second part of the token: "a~42~b" gives "42".
    const QString userId = token.section(QLatin1Char('~'), 1, 1);
    QList<std::pair<QString, Fields>> saves;
    QList<std::pair<QString, Fields>> policies;
    for (const auto &[id, setup, policy] : setups) {
        saves.append({QStringLiteral("/tuneshelf/saveSetup.php"),
                      {{QStringLiteral("id"), id},
                       {QStringLiteral("user_id"), userId},
                       {QStringLiteral("track"), QString::fromStdString(setup.track)},
                       {QStringLiteral("car"), QString::fromStdString(setup.car)},
                       {QStringLiteral("name"), QString::fromStdString(setup.name)},
                       {QStringLiteral("content"), QString::fromStdString(setup.content)},
                       {QStringLiteral("token"), token}}});
        // Setups with "nobody" send no policy request and keep what the service gives a new setup.
        if (policy != QStringLiteral("nobody"))
            policies.append({QStringLiteral("/tuneshelf/setSharinginfo.php"),
                             {{QStringLiteral("id"), id}, {QStringLiteral("borrowing_policy"), policy}, {QStringLiteral("token"), token}}});
    }
    // All saves are answered before the first policy goes out, because a policy names a setup by
    // its saved id.
    postAll(saves);
    postAll(policies);
}

// Spreads the setups evenly over the given number of cars, which must be above zero. Tracks stay
// as generated.
std::vector<gendata::SetupFile> setupsOverCars(int count, std::uint32_t seed, int cars)
{
    std::vector<gendata::SetupFile> setups = gendata::makeSetups(count, seed);
    std::mt19937 rng(seed);
    const auto &ids = gendata::carIds();
    for (int i = 0; i < count; ++i) {
        auto &s = setups[size_t(i)];
        // Real ids come first, then made-up ones. If there were 50 ids and 60 cars, setup 55 would
        // get "car_55" and setup 60 the first id again.
        s.car =
            i % cars < int(ids.size()) ? ids[size_t(i % cars)] : "car_" + std::to_string(i % cars);
        s.folder = s.car;
        s.name = "setup_" + std::to_string(seed) + "_" + std::to_string(i) + ".json";
        // Generated anew so that the content belongs to the car just assigned.
        s.content = gendata::setupJson(rng, s.car);
    }
    return setups;
}

QString md5(const std::string &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex());
}

// Lays the files out as folder, track, name below Setups; an existing file of the same name is
// overwritten.
void writeSetupFiles(const QString &home, const std::vector<gendata::SetupFile> &setups)
{
    const QString root = home + QStringLiteral("/Documents/Assetto Corsa Competizione/Setups");
    for (const auto &s : setups) {
        const QString folder = root + QStringLiteral("/") + QString::fromStdString(s.folder) +
                               QStringLiteral("/") + QString::fromStdString(s.track);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/") + QString::fromStdString(s.name));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(s.content.data(), qint64(s.content.size())) != qint64(s.content.size()))
            throw std::runtime_error("cannot write a setup file");
    }
}

SeededCatalogue seedCatalogue(const QString &serviceUrl, const QString &home, const QString &user,
                              int ownSetups, int marketSetups, int cars, int otherUsers)
{
    SeededCatalogue out;
    Seeder seed(serviceUrl);
    out.token = seed.account(user);
    out.own = setupsOverCars(ownSetups, 7, cars);
    QDir().mkpath(home + QStringLiteral("/Documents/Assetto Corsa Competizione/MoTeC"));
    writeSetupFiles(home, out.own);
    QList<std::tuple<QString, gendata::SetupFile, QString>> ownPublished;
    // One own setup in ten is shared: of 25, these are 0, 10 and 20.
    for (size_t i = 0; i < out.own.size(); ++i)
        ownPublished.append({md5(out.own[i].content), out.own[i],
                             i % 10 == 0 ? QStringLiteral("everyone") : QStringLiteral("nobody")});
    seed.publish(out.token, ownPublished);
    // The market setups are published but not written to disk. Their seed is part of the file
    // name, so they share no name with the own ones.
    out.market = setupsOverCars(marketSetups, 11, cars);
    for (int u = 0; u < otherUsers; ++u) {
        const QString other = seed.account(QStringLiteral("racer%1").arg(u));
        QList<std::tuple<QString, gendata::SetupFile, QString>> shared;
        // Deals the setups out in turn: with 10 setups and 3 users, racer0 gets 0, 3, 6 and 9, and
        // racer1 gets 1, 4 and 7. The index goes into the hashed text so that equal contents still
        // get different ids.
        for (int i = u; i < marketSetups; i += otherUsers)
            shared.append({md5(out.market[size_t(i)].content + std::to_string(i)),
                           out.market[size_t(i)], QStringLiteral("everyone")});
        seed.publish(other, shared);
    }
    return out;
}

} // namespace bench
