#include "store/account_store.h"

#include "db/db_error.h"
#include "db/transaction.h"
#include "store/session_token.h"

namespace service {

AccountStore::AccountStore(ConnectionPool &pool, const PasswordHasher &hasher, const Clock &clock)
    : pool_(pool), hasher_(hasher), clock_(clock)
{
}

std::optional<std::int64_t> AccountStore::createAccount(const std::string &username,
                                                        std::string_view password)
{
    if (exists(username)) {
        return std::nullopt;
    }
    // Hash outside any transaction: argon2id takes a while on purpose.
    const std::string hash = hasher_.hash(password);
    auto db = pool_.acquire();
    try {
        Transaction transaction(*db);
        db->prepare("INSERT INTO users(username, password_hash, created_at) VALUES(?, ?, ?)")
            .bind(1, username)
            .bind(2, hash)
            .bind(3, clock_.now())
            .run();
        const std::int64_t id = db->lastInsertId();
        transaction.commit();
        return id;
    } catch (const DbError &error) {
        if (error.isConstraint()) {
            return std::nullopt; // someone took the name in the meantime
        }
        throw;
    }
}

std::optional<std::string> AccountStore::login(std::string_view username, std::string_view password)
{
    std::int64_t id = 0;
    std::string storedName;
    std::string storedHash;
    {
        auto db = pool_.acquire();
        auto query =
            db->prepare("SELECT id, username, password_hash FROM users WHERE username = ?");
        query.bind(1, username);
        if (!query.step()) {
            return std::nullopt;
        }
        id = query.integer(0);
        storedName = query.text(1);
        storedHash = query.text(2);
    }
    if (!hasher_.verify(storedHash, password)) {
        return std::nullopt;
    }
    const SessionToken token = SessionToken::issue(storedName, id);
    const std::string secretHash = token.secretHash();
    auto db = pool_.acquire();
    Transaction transaction(*db);
    db->prepare("INSERT INTO sessions(user_id, secret_hash, created_at) VALUES(?, ?, ?)")
        .bind(1, id)
        .bindBlob(2, secretHash.data(), secretHash.size())
        .bind(3, clock_.now())
        .run();
    transaction.commit();
    return token.text();
}

std::optional<AuthenticatedUser> AccountStore::authenticate(std::string_view tokenText)
{
    const auto token = SessionToken::parse(tokenText);
    if (!token) {
        return std::nullopt;
    }
    const std::string secretHash = token->secretHash();
    auto db = pool_.acquire();
    auto query =
        db->prepare("SELECT u.id, u.username FROM sessions s JOIN users u ON u.id = s.user_id "
                    "WHERE s.secret_hash = ?");
    query.bindBlob(1, secretHash.data(), secretHash.size());
    if (!query.step()) {
        return std::nullopt;
    }
    AuthenticatedUser user{query.integer(0), query.text(1)};
    if (user.id != token->userId() || user.username != token->username()) {
        return std::nullopt;
    }
    return user;
}

std::optional<AuthenticatedUser> AccountStore::findByName(std::string_view username)
{
    auto db = pool_.acquire();
    auto query = db->prepare("SELECT id, username FROM users WHERE username = ?");
    query.bind(1, username);
    if (!query.step()) {
        return std::nullopt;
    }
    return AuthenticatedUser{query.integer(0), query.text(1)};
}

bool AccountStore::exists(std::string_view username)
{
    return findByName(username).has_value();
}

} // namespace service
