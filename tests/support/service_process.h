// The reference online service, started on a free port of 127.0.0.1 with a fresh data
// folder, and stopped again when this object goes.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ServiceProcess {
public:
    // `extraArguments`: further options, e.g. {"--seed-demo"} or {"--version-info", "2=..."}.
    explicit ServiceProcess(const QStringList &extraArguments = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    // "http://127.0.0.1:PORT"
    QString url() const { return url_; }

    // The server program: $TUNESHELF_SERVER_BIN.
    static QString program();

private:
    QTemporaryDir data_;
    QProcess process_;
    QString url_;
};
