#include "token_store.h"

#include "general/debug_log.h"
#include "general/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>
#include <qt6keychain/keychain.h>

namespace {

const QString kKey = QStringLiteral("token");

} // namespace

TokenStore::TokenStore(QString keychainService, QString fallbackFile)
    : service_(std::move(keychainService)), file_(std::move(fallbackFile))
{
}

QCoro::Task<TokenStore::Read> TokenStore::read() const
{
    // Copies: the store may be gone by the time the credential store answers.
    const TokenStore self = *this;
    bool storeFailed = false;
    if (!self.service_.isEmpty()) {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (attempt == 2) {
                // Where the store is missing and the token lives in the protected file, the
                // file answers at once: the start does not wait for a store that is not
                // there. Only without a token there is the store asked once more, as a
                // keyring still being unlocked may hold one.
                if (auto token = self.readFile()) {
                    dlog(QStringLiteral("login token read from the protected file"));
                    co_return Read{std::move(token)};
                }
                dlog(QStringLiteral("no login token in the protected file, asking the "
                                    "credential store again shortly"));
                co_await QCoro::sleepFor(std::chrono::milliseconds(kRetryDelayMs));
            }
            QKeychain::ReadPasswordJob job(self.service_);
            job.setAutoDelete(false);
            job.setKey(kKey);
            job.start();
            co_await qCoro(&job, &QKeychain::Job::finished);
            if (job.error() == QKeychain::NoError) {
                dlog(QStringLiteral("login token read from the credential store"));
                co_return Read{job.textData()};
            }
            if (job.error() == QKeychain::EntryNotFound) {
                storeFailed = false;
                break;
            }
            storeFailed = true;
            dlog(QStringLiteral("credential store did not answer (%1)%2")
                     .arg(job.errorString(), attempt == 1
                                                 ? QStringLiteral(", trying the protected file")
                                                 : QStringLiteral(", using the protected file")));
        }
    }
    auto token = self.readFile();
    dlog(token ? QStringLiteral("login token read from the protected file")
               : QStringLiteral("no login token stored"));
    const bool fellBack = storeFailed && !token;
    co_return Read{std::move(token), fellBack};
}

QCoro::Task<void> TokenStore::write(QString token) const
{
    const TokenStore self = *this;
    if (!self.service_.isEmpty()) {
        QKeychain::WritePasswordJob job(self.service_);
        job.setAutoDelete(false);
        job.setKey(kKey);
        job.setTextData(token);
        job.start();
        co_await qCoro(&job, &QKeychain::Job::finished);
        if (job.error() == QKeychain::NoError) {
            // The credential store holds it now; an older fallback copy must not linger.
            QFile::remove(self.file_);
            co_return;
        }
        dlog(QStringLiteral("credential store unavailable (%1), using the protected file")
                 .arg(job.errorString()));
    }
    if (!self.writeFile(token))
        dlog(QStringLiteral("could not store the login token in %1").arg(self.file_));
}

std::optional<QString> TokenStore::readFile() const
{
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

bool TokenStore::writeFile(const QString &token) const
{
    QDir().mkpath(QFileInfo(file_).absolutePath());
    return writeWholeFile(file_, token.toUtf8(), QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        .isEmpty();
}
