/*
 * Runs caddy as a child process that gets its settings from environment variables and keeps its
 * files in a temporary folder. The constructor returns only after a verified TLS handshake, so the
 * address can be used at once. The address and the certificate's path are computed from the port
 * and the folder, not stored. trustItsRoot then changes the default TLS configuration of the whole
 * test process.
 */
#include "caddy_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <stdexcept>

namespace {

int freePort()
{
    // Port 0 lets the system choose. The listener closes on return, which leaves the number for
    // caddy to bind.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port on 127.0.0.1");
    return probe.serverPort();
}

} // namespace

QString CaddyProcess::configFile()
{
    return qEnvironmentVariable("TUNESHELF_CADDYFILE");
}

CaddyProcess::CaddyProcess(const QString &upstream)
{
    const QString caddy = QStandardPaths::findExecutable(QStringLiteral("caddy"));
    if (caddy.isEmpty())
        throw std::runtime_error("caddy is not installed (scripts/install-deps installs it)");
    if (!QFile::exists(configFile()))
        throw std::runtime_error("no Caddyfile at TUNESHELF_CADDYFILE");
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder for caddy");

    // Must be set before url() is called below, or the site address would carry port 0.
    port_ = freePort();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These three keep caddy's files inside dir_; rootCertificate() depends on the "/data" chosen
    // here.
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("TUNESHELF_SITE"), url());
    env.insert(QStringLiteral("TUNESHELF_UPSTREAM"),
               QString(upstream).remove(QStringLiteral("http://")));
    env.insert(QStringLiteral("TUNESHELF_BIND"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("TUNESHELF_HTTP_PORT"), QString::number(freePort()));
    env.insert(QStringLiteral("TUNESHELF_CADDY_ADMIN"), QStringLiteral("off"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(dir_.path() + QStringLiteral("/caddy.log"));
    process_.start(caddy,
                   {QStringLiteral("run"), QStringLiteral("--config"), configFile(), QStringLiteral("--adapter"), QStringLiteral("caddyfile")});
    if (!process_.waitForStarted(10000))
        throw std::runtime_error("caddy did not start");

    // Ready once its certificate, issued by the local CA, passes verification.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (process_.state() == QProcess::NotRunning)
            break;
        // Until caddy has written its root certificate there is nothing to verify against.
        if (QFile::exists(rootCertificate())) {
            // A new socket for each round, with the root certificate read again, so a failed
            // handshake leaves nothing behind.
            QSslSocket probe;
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.addCaCertificates(rootCertificate());
            probe.setSslConfiguration(config);
            // The name must match the host in url(), as verification also compares it with the
            // certificate.
            probe.connectToHostEncrypted(QStringLiteral("localhost"), static_cast<quint16>(port_));
            if (probe.waitForEncrypted(2000))
                return;
        }
        QThread::msleep(100);
    }
    // Read before the throw, which destroys process_ and then dir_ with the log in it.
    // ~CaddyProcess does not run in that case; QProcess's own destructor kills caddy.
    QFile log(dir_.path() + QStringLiteral("/caddy.log"));
    log.open(QIODevice::ReadOnly);
    throw std::runtime_error("caddy did not serve HTTPS in time:\n" + log.readAll().toStdString());
}

CaddyProcess::~CaddyProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        // Asks caddy to end and kills it after five seconds; the second wait lets it finish before
        // dir_ is removed.
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

QString CaddyProcess::url() const
{
    return QStringLiteral("https://localhost:%1").arg(port_);
}

QString CaddyProcess::rootCertificate() const
{
    return dir_.path() + QStringLiteral("/data/caddy/pki/authorities/local/root.crt");
}

void CaddyProcess::trustItsRoot() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!config.addCaCertificates(rootCertificate()))
        throw std::runtime_error("caddy's root certificate cannot be read");
    // Applies to later connections that use the default configuration, and stays in force after
    // this object is gone.
    QSslConfiguration::setDefaultConfiguration(config);
}
