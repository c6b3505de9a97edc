// Keeps the login token protected for the current user: in the platform's credential
// store (Windows credential manager, Secret Service), or, where none answers, in a file
// that only the user can read. Never in the plain settings file.
#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class TokenStore {
public:
    // An empty keychainService skips the credential store and uses the file alone.
    TokenStore(QString keychainService, QString fallbackFile);

    struct Read {
        std::optional<QString> token; // nothing: none found
        // The credential store failed to answer (twice): "none found" may be wrong, and
        // writing a default would overwrite a token it still holds.
        bool storeFailed = false;
    };

    // The stored token. A credential store that fails to answer is asked once more after
    // a short wait (a keyring that the desktop has not unlocked yet) before the file is read.
    QCoro::Task<Read> read() const;
    QCoro::Task<void> write(QString token) const;

    static constexpr int kRetryDelayMs = 1000;

private:
    std::optional<QString> readFile() const;
    bool writeFile(const QString &token) const;

    QString service_;
    QString file_;
};
