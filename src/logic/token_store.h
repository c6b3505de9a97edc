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

    // The stored token, or nothing when none was ever stored.
    QCoro::Task<std::optional<QString>> read() const;
    QCoro::Task<void> write(QString token) const;

private:
    std::optional<QString> readFile() const;
    bool writeFile(const QString &token) const;

    QString service_;
    QString file_;
};
