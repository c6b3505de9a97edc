#include "store/setup_store.h"

#include "db/transaction.h"

namespace service {

namespace {

// The setups that the user ?1 may see besides their own.
constexpr const char *visibleToViewer =
    "(s.owner_id = ?1 OR s.borrowing_policy = 'everyone' OR "
    "(s.borrowing_policy = 'friends' AND EXISTS (SELECT 1 FROM friendships f WHERE f.state = 1 "
    "AND ((f.requester_id = ?1 AND f.addressee_id = s.owner_id) OR "
    "(f.addressee_id = ?1 AND f.requester_id = s.owner_id)))))";

constexpr const char *setupColumns = "s.setup_id, s.name, s.track, s.car, s.content, "
                                     "s.borrowing_policy, u.username";

std::vector<StoredSetup> readSetups(Statement &query)
{
    std::vector<StoredSetup> setups;
    while (query.step()) {
        setups.push_back(StoredSetup{query.text(0), query.text(1), query.text(2), query.text(3),
                                     query.text(4), query.text(5), query.text(6)});
    }
    return setups;
}

} // namespace

SetupStore::SetupStore(ConnectionPool &pool, const Clock &clock) : pool_(pool), clock_(clock) {}

SetupStore::SaveResult SetupStore::save(std::int64_t ownerId, const SetupFields &setup)
{
    auto db = pool_.acquire();
    Transaction transaction(*db);
    // Saves of one identifier, by any owner on any instance, run one after the other:
    // a second save of the same setup finds the first one's row, and rows of one
    // identifier get their ids in the order they are committed, so the first publisher
    // stays first.
    transaction.lock("setup " + setup.setupId);
    const std::int64_t now = clock_.now();
    db->prepare("UPDATE setups SET name = ?3, track = ?4, car = ?5, content = ?6, updated_at = ?7 "
                "WHERE owner_id = ?1 AND setup_id = ?2")
        .bind(1, ownerId)
        .bind(2, setup.setupId)
        .bind(3, setup.name)
        .bind(4, setup.track)
        .bind(5, setup.car)
        .bind(6, setup.content)
        .bind(7, now)
        .run();
    SaveResult result = SaveResult::Updated;
    if (db->changes() == 0) {
        db->prepare("INSERT INTO setups(owner_id, setup_id, name, track, car, content, "
                    "created_at, updated_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)")
            .bind(1, ownerId)
            .bind(2, setup.setupId)
            .bind(3, setup.name)
            .bind(4, setup.track)
            .bind(5, setup.car)
            .bind(6, setup.content)
            .bind(7, now)
            .run();
        result = SaveResult::Created;
    }
    transaction.commit();
    return result;
}

bool SetupStore::remove(std::int64_t ownerId, const std::string &setupId)
{
    auto db = pool_.acquire();
    Transaction transaction(*db);
    db->prepare("DELETE FROM setups WHERE owner_id = ? AND setup_id = ?")
        .bind(1, ownerId)
        .bind(2, setupId)
        .run();
    const bool removed = db->changes() > 0;
    transaction.commit();
    return removed;
}

std::vector<StoredSetup> SetupStore::listOwn(std::int64_t ownerId)
{
    auto db = pool_.acquire();
    auto query = db->prepare(std::string("SELECT ") + setupColumns +
                             " FROM setups s JOIN users u ON u.id = s.owner_id "
                             "WHERE s.owner_id = ? ORDER BY lower(s.name), s.id");
    query.bind(1, ownerId);
    return readSetups(query);
}

std::vector<StoredSetup> SetupStore::listMarket(std::int64_t viewerId)
{
    auto db = pool_.acquire();
    auto query = db->prepare(std::string("SELECT ") + setupColumns +
                             " FROM setups s JOIN users u ON u.id = s.owner_id WHERE " +
                             visibleToViewer + " ORDER BY lower(s.name), s.id");
    query.bind(1, viewerId);
    return readSetups(query);
}

std::optional<std::string> SetupStore::policy(std::int64_t ownerId, const std::string &setupId)
{
    auto db = pool_.acquire();
    auto query =
        db->prepare("SELECT borrowing_policy FROM setups WHERE owner_id = ? AND setup_id = ?");
    query.bind(1, ownerId).bind(2, setupId);
    if (!query.step()) {
        return std::nullopt;
    }
    return query.text(0);
}

bool SetupStore::setPolicy(std::int64_t ownerId, const std::string &setupId,
                           const std::string &policy)
{
    auto db = pool_.acquire();
    Transaction transaction(*db);
    db->prepare("UPDATE setups SET borrowing_policy = ?, updated_at = ? "
                "WHERE owner_id = ? AND setup_id = ?")
        .bind(1, policy)
        .bind(2, clock_.now())
        .bind(3, ownerId)
        .bind(4, setupId)
        .run();
    const bool changed = db->changes() > 0;
    transaction.commit();
    return changed;
}

std::optional<std::int64_t> SetupStore::resolveVisibleOwner(std::int64_t viewerId,
                                                            const std::string &setupId)
{
    auto db = pool_.acquire();
    auto query =
        db->prepare(std::string("SELECT s.owner_id FROM setups s WHERE s.setup_id = ?2 AND ") +
                    visibleToViewer + " ORDER BY (s.owner_id = ?1), s.created_at, s.id LIMIT 1");
    query.bind(1, viewerId).bind(2, setupId);
    if (!query.step()) {
        return std::nullopt;
    }
    return query.integer(0);
}

} // namespace service
