// The reference service seeded as a user of the program finds it: the user's own setups,
// kept as local files and published (every tenth shared with everyone), and the setups that
// other users share on the marketplace, over a fixed number of cars. The benchmarks that
// talk to the service through the delaying proxy share it.
#pragma once

#include "gendata.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class QNetworkReply;

namespace bench {

// The seeding client: plain posts straight to the service.
class Seeder {
public:
    explicit Seeder(QString base) : base_(std::move(base)) {}

    using Fields = QList<std::pair<QString, QString>>;

    QNetworkReply *start(const QString &path, const Fields &fields);
    static QByteArray finish(QNetworkReply *reply);
    QByteArray post(const QString &path, const Fields &fields);
    // Sends the requests several at a time (the service answers them in parallel).
    void postAll(const QList<std::pair<QString, Fields>> &requests);
    // Creates the account and returns its token.
    QString account(const QString &name);
    // Publishes the setups (id, setup, policy) of the user with `token`.
    void publish(const QString &token,
                 const QList<std::tuple<QString, gendata::SetupFile, QString>> &setups);

private:
    QString base_;
    QNetworkAccessManager manager_;
};

// `count` setups over exactly `cars` cars.
std::vector<gendata::SetupFile> setupsOverCars(int count, std::uint32_t seed, int cars);
QString md5(const std::string &text);
// Writes the setups as files below the Setups folder of `home`.
void writeSetupFiles(const QString &home, const std::vector<gendata::SetupFile> &setups);

struct SeededCatalogue {
    QString token;                          // the user's session
    std::vector<gendata::SetupFile> own;    // the user's, local files and published
    std::vector<gendata::SetupFile> market; // shared by others with everyone
};

// Creates the user `user` and `otherUsers` others on the service at `serviceUrl`, writes
// the user's `ownSetups` into the game folders below `home` and publishes them, and lets
// the others share `marketSetups`; all over `cars` cars.
SeededCatalogue seedCatalogue(const QString &serviceUrl, const QString &home, const QString &user,
                              int ownSetups, int marketSetups, int cars, int otherUsers);

} // namespace bench
