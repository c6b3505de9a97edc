// Caddy, run with the service's shipped configuration (server/deploy/Caddyfile) in front
// of a service: HTTPS on a free port of 127.0.0.1, its certificate from Caddy's own local
// CA, whose files live in a temporary folder (never in the user's home, never in the
// system's trust store). Stopped when this object goes.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class CaddyProcess {
public:
    // `upstream`: the service's address, "http://127.0.0.1:PORT".
    explicit CaddyProcess(const QString &upstream);
    ~CaddyProcess();
    CaddyProcess(const CaddyProcess &) = delete;
    CaddyProcess &operator=(const CaddyProcess &) = delete;

    // "https://localhost:PORT"
    QString url() const;
    int port() const { return port_; }
    // The local CA's root certificate (PEM).
    QString rootCertificate() const;
    // Adds the local CA's root to the certificates this process trusts by default, as a
    // client given that root by hand would; verification stays on.
    void trustItsRoot() const;

    // The Caddyfile: $TUNESHELF_CADDYFILE.
    static QString configFile();

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};
