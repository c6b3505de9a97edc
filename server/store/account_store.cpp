/*
 * Keeps users and their sessions in the database and turns passwords into session tokens.
 * createAccount and login do the costly hashing behind the gate while holding no pool connection;
 * login then stores a hash of the token's secret, which authenticate looks up on later requests.
 * Session life rests on last_used_at alone: authenticate moves it forward, and expireSessions
 * deletes rows past the same limit.
 */
#include "store/account_store.h"

#include "db/db_error.h"
#include "db/transaction.h"
#include "store/session_token.h"

namespace service {

namespace {

// How stale a session's last use may be before a request writes it anew.
constexpr std::int64_t useResolutionSeconds = 24 * 60 * 60;

} // namespace

AccountStore::AccountStore(ConnectionPool &pool, const PasswordHasher &hasher, HashGate &gate,
                           const Clock &clock)
    : pool_(pool), hasher_(hasher), gate_(gate), clock_(clock)
{
}

AccountStore::Created AccountStore::createAccount(const std::string &username,
                                                  std::string_view password)
{
    // Spares the cost of a hash when the name is already taken. It does not settle the matter,
    // since another request can insert the name before the INSERT below.
    if (exists(username)) {
        return Created{Outcome::Refused};
    }
    // Hash outside any transaction: argon2id takes a while on purpose.
    std::string hash;
    {
        // The pass lasts to the end of this block, so the slot is free again before a connection
        // is awaited.
        const auto pass = gate_.enter();
        if (!pass) {
            return Created{Outcome::Busy};
        }
        hash = hasher_.hash(password);
    }
    auto db = pool_.acquire();
    try {
        Transaction transaction(*db);
        db->prepare("INSERT INTO users(username, password_hash, created_at) VALUES(?, ?, ?)")
            .bind(1, username)
            .bind(2, hash)
            .bind(3, clock_.now())
            .run();
        // Read on the connection that did the insert, before it is used for anything else.
        const std::int64_t id = db->lastInsertId();
        transaction.commit();
        return Created{Outcome::Done, id};
    } catch (const DbError &error) {
        if (error.isConstraint()) {
            return Created{Outcome::Refused}; // someone took the name in the meantime
        }
        throw;
    }
}

AccountStore::LoggedIn AccountStore::login(std::string_view username, std::string_view password)
{
    std::int64_t id = 0;
    std::string storedName;
    std::string storedHash;
    {
        // The connection goes back before the gate, where a login may wait for seconds; waiting
        // logins would otherwise drain the pool.
        auto db = pool_.acquire();
        auto query =
            db->prepare("SELECT id, username, password_hash FROM users WHERE username = ?");
        query.bind(1, username);
        if (!query.step()) {
            return LoggedIn{Outcome::Refused};
        }
        id = query.integer(0);
        storedName = query.text(1);
        storedHash = query.text(2);
    }
    {
        const auto pass = gate_.enter();
        if (!pass) {
            return LoggedIn{Outcome::Busy};
        }
        if (!hasher_.verify(storedHash, password)) {
            return LoggedIn{Outcome::Refused};
        }
    }
    // Uses the name as stored, not as typed, because authenticate compares the token's name
    // exactly with the one in the users table.
    const SessionToken token = SessionToken::issue(storedName, id);
    const std::string secretHash = token.secretHash();
    const std::int64_t now = clock_.now();
    auto db = pool_.acquire();
    Transaction transaction(*db);
    db->prepare("INSERT INTO sessions(user_id, secret_hash, created_at, last_used_at) "
                "VALUES(?, ?, ?, ?)")
        .bind(1, id)
        .bindBlob(2, secretHash.data(), secretHash.size())
        .bind(3, now)
        .bind(4, now)
        .run();
    transaction.commit();
    return LoggedIn{Outcome::Done, token.text()};
}

// Finds the session by the hash of the secret, then checks that the token's id and name match its
// owner. A malformed, unknown or idle token and a mismatch all give nullopt.
std::optional<AuthenticatedUser> AccountStore::authenticate(std::string_view tokenText)
{
    const auto token = SessionToken::parse(tokenText);
    if (!token) {
        return std::nullopt;
    }
    const std::string secretHash = token->secretHash();
    const std::int64_t now = clock_.now();
    auto db = pool_.acquire();
    std::int64_t sessionId = 0;
    std::int64_t lastUsed = 0;
    AuthenticatedUser user;
    {
        auto query = db->prepare(
            "SELECT u.id, u.username, s.id, s.last_used_at FROM sessions s "
            "JOIN users u ON u.id = s.user_id WHERE s.secret_hash = ? AND s.last_used_at > ?");
        query.bindBlob(1, secretHash.data(), secretHash.size());
        // A session last used exactly 180 days ago no longer counts; expireSessions deletes with
        // <= on the same limit, so the two agree on the boundary.
        query.bind(2, now - sessionIdleSeconds);
        if (!query.step()) {
            return std::nullopt;
        }
        user = AuthenticatedUser{query.integer(0), query.text(1)};
        sessionId = query.integer(2);
        lastUsed = query.integer(3);
    }
    if (user.id != token->userId() || user.username != token->username()) {
        return std::nullopt;
    }
    // With a last use stored 23 hours ago nothing is written; at 24 hours it is renewed. The
    // stored time can thus lag by almost a day, and a session may end that much short of 180 days
    // after its real last request.
    if (now - lastUsed >= useResolutionSeconds) {
        Transaction transaction(*db);
        db->prepare("UPDATE sessions SET last_used_at = ? WHERE id = ?")
            .bind(1, now)
            .bind(2, sessionId)
            .run();
        transaction.commit();
    }
    return user;
}

// Goes through authenticate first, so a token whose session has already idled out answers false
// even if its row still exists. That call returns its connection before this function takes one.
bool AccountStore::logout(std::string_view tokenText)
{
    const auto user = authenticate(tokenText);
    if (!user) {
        return false;
    }
    // parse cannot come back empty here, as authenticate has just accepted the same text.
    const std::string secretHash = SessionToken::parse(tokenText)->secretHash();
    auto db = pool_.acquire();
    Transaction transaction(*db);
    db->prepare("DELETE FROM sessions WHERE secret_hash = ? AND user_id = ?")
        .bindBlob(1, secretHash.data(), secretHash.size())
        .bind(2, user->id)
        .run();
    // Still false when another request deleted the row after authenticate saw it.
    const bool ended = db->changes() > 0;
    transaction.commit();
    return ended;
}

// Called periodically from ServiceApp::expireLoop. Idle sessions are refused even before this
// runs, so it only clears out rows.
int AccountStore::expireSessions()
{
    auto db = pool_.acquire();
    Transaction transaction(*db);
    db->prepare("DELETE FROM sessions WHERE last_used_at <= ?")
        .bind(1, clock_.now() - sessionIdleSeconds)
        .run();
    const int ended = db->changes();
    transaction.commit();
    return ended;
}

std::optional<AuthenticatedUser> AccountStore::findByName(std::string_view username)
{
    auto db = pool_.acquire();
    auto query = db->prepare("SELECT id, username FROM users WHERE username = ?");
    query.bind(1, username);
    if (!query.step()) {
        return std::nullopt;
    }
    // Returns the name as the table holds it, which may differ from the argument's spelling.
    return AuthenticatedUser{query.integer(0), query.text(1)};
}

bool AccountStore::exists(std::string_view username)
{
    return findByName(username).has_value();
}

} // namespace service
