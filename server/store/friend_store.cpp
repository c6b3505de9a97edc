/*
 * Keeps one row per pair of users and translates it into the view of whichever side asks.
 * request() creates the row as pending, change() moves it to accepted or declined, and list()
 * reads it from either end. Both writers take a named lock inside their transaction before they
 * read the current state, so the check and the write that depends on it cannot interleave with a
 * rival call. Refusals return before anything is written.
 */
#include "store/friend_store.h"

#include "db/db_error.h"
#include "db/transaction.h"

#include <algorithm>
#include <optional>
#include <string>

namespace service {

namespace {

constexpr int statePending = 0;
constexpr int stateAccepted = 1;
constexpr int stateDeclined = 2;

// A pending row looks different from each side, so stored state 0 is told as 0 or 3. Stored states
// 1 and 2 are passed on unchanged as the status, which is why 3 must not become a stored state.
constexpr int statusRequested = 0;
constexpr int statusRequestNow = 3;

struct Relation {
    std::int64_t requester = 0;
    std::int64_t addressee = 0;
    int state = 0;
};

std::optional<Relation> findRelation(Connection &db, std::int64_t id)
{
    auto query =
        db.prepare("SELECT requester_id, addressee_id, state FROM friendships WHERE id = ?");
    query.bind(1, id);
    if (!query.step()) {
        return std::nullopt;
    }
    return Relation{query.integer(0), query.integer(1), static_cast<int>(query.integer(2))};
}

// Finds the row whichever of the two asked, so the order of `a` and `b` does not matter; the
// result still tells who the requester was.
std::optional<Relation> findPair(Connection &db, std::int64_t a, std::int64_t b)
{
    auto query = db.prepare("SELECT requester_id, addressee_id, state FROM friendships "
                            "WHERE (requester_id = ?1 AND addressee_id = ?2) "
                            "OR (requester_id = ?2 AND addressee_id = ?1)");
    query.bind(1, a).bind(2, b);
    if (!query.step()) {
        return std::nullopt;
    }
    return Relation{query.integer(0), query.integer(1), static_cast<int>(query.integer(2))};
}

// Explains why an existing row blocks a new request by `userId`. The last answer covers two cases:
// the user's own request is still open, or the relation was declined, by either side. A declined
// pair therefore cannot be asked anew.
FriendStore::RequestOutcome refusalFor(const Relation &relation, std::int64_t userId)
{
    if (relation.state == stateAccepted) {
        return FriendStore::RequestOutcome::AlreadyFriends;
    }
    if (relation.state == statePending && relation.addressee == userId) {
        return FriendStore::RequestOutcome::AlreadyAsked;
    }
    return FriendStore::RequestOutcome::AlreadyRequested;
}

} // namespace

FriendStore::FriendStore(ConnectionPool &pool, const Clock &clock) : pool_(pool), clock_(clock) {}

// The CASE joins the user at the other end of each row. Declined relations are listed too, with
// status 2.
std::vector<FriendRelation> FriendStore::list(std::int64_t userId)
{
    auto db = pool_.acquire();
    auto query = db->prepare(
        "SELECT f.id, u.id, u.username, f.state, f.requester_id, f.last_change "
        "FROM friendships f JOIN users u "
        "ON u.id = CASE WHEN f.requester_id = ?1 THEN f.addressee_id ELSE f.requester_id END "
        "WHERE f.requester_id = ?1 OR f.addressee_id = ?1 ORDER BY f.id");
    query.bind(1, userId);
    std::vector<FriendRelation> relations;
    while (query.step()) {
        FriendRelation relation;
        relation.id = query.integer(0);
        relation.otherUserId = query.integer(1);
        relation.otherUsername = query.text(2);
        const int state = static_cast<int>(query.integer(3));
        const bool askedByMe = query.integer(4) == userId;
        // For a pending row with requester 5 and addressee 9, list(5) gives 0 and list(9) gives 3.
        relation.status =
            state == statePending ? (askedByMe ? statusRequested : statusRequestNow) : state;
        relation.lastChange = query.integer(5);
        relations.push_back(std::move(relation));
    }
    return relations;
}

// The lock name puts the smaller id first, so 5 asking 9 and 9 asking 5 both wait on "friends 5
// 9".
FriendStore::RequestResult FriendStore::request(std::int64_t userId, std::string_view otherName)
{
    auto db = pool_.acquire();
    Transaction transaction(*db);
    // Only the given name is lowered, so a user is found only if the stored name is in lower case.
    auto lookup = db->prepare("SELECT id FROM users WHERE username = lower(?)");
    lookup.bind(1, otherName);
    if (!lookup.step()) {
        return {RequestOutcome::UnknownUser};
    }
    const std::int64_t otherId = lookup.integer(0);
    if (otherId == userId) {
        return {RequestOutcome::Self};
    }
    // Two requests between the same pair, on any instance, run one after the other: the
    // second sees the first one's row and is refused.
    transaction.lock("friends " + std::to_string(std::min(userId, otherId)) + " " +
                     std::to_string(std::max(userId, otherId)));
    // Must come after the lock; checked earlier, two crossing requests could both find no row and
    // both insert one.
    if (const auto existing = findPair(*db, userId, otherId)) {
        return {refusalFor(*existing, userId)};
    }
    db->prepare("INSERT INTO friendships(requester_id, addressee_id, state, last_change) "
                "VALUES(?, ?, ?, ?)")
        .bind(1, userId)
        .bind(2, otherId)
        .bind(3, statePending)
        .bind(4, clock_.now())
        .run();
    // Read on the connection that did the insert, before any other insert can replace the value.
    const std::int64_t id = db->lastInsertId();
    transaction.commit();
    return {RequestOutcome::Stored, id};
}

// Checks go from the request itself to the relation and then to the caller's role in it; the first
// that fails decides the outcome.
FriendStore::ChangeOutcome FriendStore::change(std::int64_t userId, std::int64_t relationId,
                                               std::int64_t status)
{
    // Limits what can reach the state column below to 1 or 2, so a relation cannot be set back to
    // pending.
    if (status != stateAccepted && status != stateDeclined) {
        return ChangeOutcome::BadStatus;
    }
    auto db = pool_.acquire();
    Transaction transaction(*db);
    // An accept and a decline of one relation, on any instance, run one after the other.
    transaction.lock("friendship " + std::to_string(relationId));
    const auto relation = findRelation(*db, relationId);
    // A user outside the relation gets the same answer as for an id that does not exist, so the
    // answer does not reveal other people's relations.
    if (!relation || (relation->requester != userId && relation->addressee != userId)) {
        return ChangeOutcome::NotFound;
    }
    // Declined is final: from here neither side can accept or decline again.
    if (relation->state == stateDeclined) {
        return ChangeOutcome::AlreadyDeclined;
    }
    if (status == stateAccepted) {
        if (relation->state == stateAccepted) {
            return ChangeOutcome::AlreadyFriends;
        }
        // The requester cannot accept their own request. A decline skips these checks, so either
        // side may withdraw, refuse or end the relation.
        if (relation->addressee != userId) {
            return ChangeOutcome::NotAllowed;
        }
    }
    // Removing a friend keeps the row with state 2, and that row is what makes request() refuse
    // the pair later.
    db->prepare("UPDATE friendships SET state = ?, last_change = ? WHERE id = ?")
        .bind(1, status)
        .bind(2, clock_.now())
        .bind(3, relationId)
        .run();
    transaction.commit();
    return ChangeOutcome::Changed;
}

} // namespace service
