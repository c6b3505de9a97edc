/*
 * Keeps the published setups in SQL tables and answers who may see which. Each method that touches
 * the database takes its own pooled connection, and the writing ones wrap their statements in a
 * transaction. Saves and policy changes stamp the row with a number from one shared counter, which
 * lets lists of keys show what changed without loading the texts. The SELECT lists and the reader
 * functions are tied by column position, so they have to change together.
 */
#include "store/setup_store.h"

#include "db/transaction.h"

#include <stdexcept>

namespace service {

namespace {

// The setups that the user ?1 may see besides their own.
constexpr const char *visibleToViewer =
    "(s.owner_id = ?1 OR s.borrowing_policy = 'everyone' OR "
    "(s.borrowing_policy = 'friends' AND EXISTS (SELECT 1 FROM friendships f WHERE f.state = 1 "
    "AND ((f.requester_id = ?1 AND f.addressee_id = s.owner_id) OR "
    "(f.addressee_id = ?1 AND f.requester_id = s.owner_id)))))";

// readSetups() takes these by position, 0 to 6. Queries using them must name setups "s" and join
// users as "u".
constexpr const char *setupColumns = "s.setup_id, s.name, s.track, s.car, s.content, "
                                     "s.borrowing_policy, u.username";

// readKeys() reads these five as columns 0 to 4; the named variant must keep them in front and the
// user name at 5.
constexpr const char *keyColumns = "s.id, s.revision, s.owner_id, s.setup_id, s.car";
// With the owner's name, for the lists that show setups of several owners.
constexpr const char *namedKeyColumns =
    "s.id, s.revision, s.owner_id, s.setup_id, s.car, u.username";

// Pass withOwnerName only for a query built on namedKeyColumns, since the others have no column 5.
std::vector<SetupKey> readKeys(Statement &query, bool withOwnerName = false)
{
    std::vector<SetupKey> keys;
    while (query.step()) {
        keys.push_back(SetupKey{query.integer(0), query.integer(1), query.integer(2), query.text(3),
                                query.text(4)});
        if (withOwnerName) {
            keys.back().ownerName = query.text(5);
        }
    }
    return keys;
}

// The next revision of the counter shared by all setups. The counter's row stays locked
// until the transaction ends, so that revisions are committed in the order they are given.
std::int64_t nextRevision(Connection &db)
{
    // Raising and reading the counter in one statement keeps two callers from getting the same
    // number: with last at 6, this caller gets 7 and the next one 8.
    auto next = db.prepare("UPDATE setup_changes SET last = last + 1 WHERE id = 1 RETURNING last");
    if (!next.step()) {
        throw std::runtime_error("the setup change counter is missing");
    }
    const std::int64_t revision = next.integer(0);
    // The value is read before this step, which moves past the only row and lets the statement
    // finish.
    next.step();
    return revision;
}

// With `withKeys`, the row's id and revision follow the setup's columns.
std::vector<StoredSetup> readSetups(Statement &query, bool withKeys = false)
{
    std::vector<StoredSetup> setups;
    while (query.step()) {
        StoredSetup setup{query.text(0), query.text(1), query.text(2), query.text(3),
                          query.text(4), query.text(5), query.text(6)};
        if (withKeys) {
            // Columns 7 and 8 exist only when the query appends s.id and s.revision to
            // setupColumns.
            setup.rowId = query.integer(7);
            setup.revision = query.integer(8);
        }
        setups.push_back(std::move(setup));
    }
    return setups;
}

// Runs a statement that returns the id of at most one row: that id, or none when no row
// matched.
std::optional<std::int64_t> returnedId(Statement &statement)
{
    if (!statement.step()) {
        return std::nullopt;
    }
    const std::int64_t id = statement.integer(0);
    statement.step();
    return id;
}

} // namespace

// The pool and the clock are held by reference, so both must outlive the store.
SetupStore::SetupStore(ConnectionPool &pool, const Clock &clock, SetupQuota quota)
    : pool_(pool), clock_(clock), quota_(quota)
{
}

std::int64_t SetupStore::sizeOf(const SetupFields &setup)
{
    // size() counts bytes, not characters, so an "é" in UTF-8 counts 2. The identifier is left
    // out. The upgrade that fills size_bytes for old rows adds up the same four texts, so the two
    // must stay in step.
    return static_cast<std::int64_t>(setup.content.size() + setup.name.size() + setup.track.size() +
                                     setup.car.size());
}

// Tries an UPDATE first and inserts only when no row matched. The quota checks come before the
// first write, so a refusal has nothing to undo.
SetupStore::Saved SetupStore::save(std::int64_t ownerId, const SetupFields &setup)
{
    auto db = pool_.acquire();
    Transaction transaction(*db);
    // Saves of one identifier, by any owner on any instance, run one after the other:
    // a second save of the same setup finds the first one's row, and rows of one
    // identifier get their ids in the order they are committed, so the first publisher
    // stays first.
    transaction.lock("setup " + setup.setupId);
    const std::int64_t now = clock_.now();
    const std::int64_t size = sizeOf(setup);
    {
        // What the owner keeps besides this identifier.
        auto others = db->prepare("SELECT COUNT(*), COALESCE(SUM(size_bytes), 0) FROM setups "
                                  "WHERE owner_id = ? AND setup_id <> ?");
        // Leaving this identifier out means a replacement is charged its new size only, not old
        // and new together. COALESCE covers an owner with no other setups, where SUM is null.
        others.bind(1, ownerId).bind(2, setup.setupId);
        others.step();
        // The 1 is the setup being saved. With a limit of 1000, an owner of 1000 setups can still
        // replace one (999 + 1) but not add another (1000 + 1).
        if (others.integer(0) + 1 > quota_.maxSetups) {
            return Saved{SaveResult::OverSetupQuota};
        }
        // Reaching the limit exactly is allowed: with 16777216 bytes, 16777000 kept and 216 new
        // pass, 217 new do not.
        if (others.integer(1) + size > quota_.maxBytes) {
            return Saved{SaveResult::OverByteQuota};
        }
    }
    // Taken after the quota checks, so that a refused save neither uses up a number nor holds the
    // counter's row against other writers.
    const std::int64_t revision = nextRevision(*db);
    // created_at and borrowing_policy are not set here, so a replaced setup keeps both. The
    // returned id also tells whether there was a row to replace.
    auto updated = db->prepare("UPDATE setups SET name = ?3, track = ?4, car = ?5, content = ?6, "
                               "updated_at = ?7, size_bytes = ?8, revision = ?9 "
                               "WHERE owner_id = ?1 AND setup_id = ?2 RETURNING id");
    updated.bind(1, ownerId)
        .bind(2, setup.setupId)
        .bind(3, setup.name)
        .bind(4, setup.track)
        .bind(5, setup.car)
        .bind(6, setup.content)
        .bind(7, now)
        .bind(8, size)
        .bind(9, revision);
    const std::optional<std::int64_t> updatedRow = returnedId(updated);
    // The 0 is only a placeholder; the insert below replaces the whole result when no row was
    // updated.
    Saved saved{SaveResult::Updated, updatedRow.value_or(0)};
    if (!updatedRow) {
        db->prepare(
              "INSERT INTO setups(owner_id, setup_id, name, track, car, content, created_at, "
              "updated_at, size_bytes, revision) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8, ?9)")
            .bind(1, ownerId)
            .bind(2, setup.setupId)
            .bind(3, setup.name)
            .bind(4, setup.track)
            .bind(5, setup.car)
            .bind(6, setup.content)
            .bind(7, now)
            .bind(8, size)
            .bind(9, revision)
            .run();
        // Read before the next insert, which may give out an id of its own.
        saved = Saved{SaveResult::Created, db->lastInsertId()};
        // An identifier published before keeps its old row, and with it the id that
        // resolveVisibleOwner() sorts by.
        db->prepare("INSERT INTO publications(owner_id, setup_id, first_published_at) "
                    "VALUES(?, ?, ?) ON CONFLICT(owner_id, setup_id) DO NOTHING")
            .bind(1, ownerId)
            .bind(2, setup.setupId)
            .bind(3, now)
            .run();
    }
    transaction.commit();
    return saved;
}

// Deletes only the setups row. The publication stays, so a later save under this identifier finds
// it again. No revision is taken, so a removal shows in the lists only by the missing key.
std::optional<std::int64_t> SetupStore::remove(std::int64_t ownerId, const std::string &setupId)
{
    auto db = pool_.acquire();
    Transaction transaction(*db);
    auto removed =
        db->prepare("DELETE FROM setups WHERE owner_id = ? AND setup_id = ? RETURNING id");
    removed.bind(1, ownerId).bind(2, setupId);
    const std::optional<std::int64_t> rowId = returnedId(removed);
    transaction.commit();
    return rowId;
}

std::vector<StoredSetup> SetupStore::listOwn(std::int64_t ownerId)
{
    auto db = pool_.acquire();
    auto query = db->prepare(std::string("SELECT ") + setupColumns +
                             ", s.id, s.revision FROM setups s JOIN users u ON u.id = s.owner_id "
                             "WHERE s.owner_id = ? ORDER BY lower(s.name), s.id");
    query.bind(1, ownerId);
    return readSetups(query, true);
}

// Must sort exactly as listOwn() does; the id settles equal names. Users are not joined, so
// ownerName stays empty.
std::vector<SetupKey> SetupStore::listOwnKeys(std::int64_t ownerId)
{
    auto db = pool_.acquire();
    auto query = db->prepare(std::string("SELECT ") + keyColumns +
                             " FROM setups s WHERE s.owner_id = ? ORDER BY lower(s.name), s.id");
    query.bind(1, ownerId);
    return readKeys(query);
}

std::vector<SetupKey> SetupStore::listMarketKeys(std::int64_t viewerId)
{
    auto db = pool_.acquire();
    auto query = db->prepare(std::string("SELECT ") + namedKeyColumns +
                             " FROM setups s JOIN users u ON u.id = s.owner_id WHERE " +
                             visibleToViewer + " ORDER BY lower(s.name), s.id");
    // The viewer appears several times in the condition, always as ?1, so one bind fills every
    // place.
    query.bind(1, viewerId);
    return readKeys(query, true);
}

// Applies no visibility rule: whether a user may see the row is for the caller to settle. A row
// removed since it was listed gives nothing.
std::optional<StoredSetup> SetupStore::fetch(std::int64_t rowId)
{
    auto db = pool_.acquire();
    auto query = db->prepare(std::string("SELECT ") + setupColumns +
                             ", s.id, s.revision FROM setups s JOIN users u ON u.id = s.owner_id "
                             "WHERE s.id = ?");
    query.bind(1, rowId);
    auto setups = readSetups(query, true);
    if (setups.empty()) {
        return std::nullopt;
    }
    return std::move(setups.front());
}

// Nothing means that the owner has no such setup, which differs from the policy "nobody".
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

std::optional<std::int64_t> SetupStore::setPolicy(std::int64_t ownerId, const std::string &setupId,
                                                  const std::string &policy)
{
    auto db = pool_.acquire();
    Transaction transaction(*db);
    // Drawn before it is known whether a row matches, and committed either way, so an unknown
    // identifier leaves a gap. Revisions grow but need not be consecutive.
    const std::int64_t revision = nextRevision(*db);
    auto changed = db->prepare("UPDATE setups SET borrowing_policy = ?, updated_at = ?, "
                               "revision = ? WHERE owner_id = ? AND setup_id = ? RETURNING id");
    changed.bind(1, policy)
        .bind(2, clock_.now())
        .bind(3, revision)
        .bind(4, ownerId)
        .bind(5, setupId);
    const std::optional<std::int64_t> rowId = returnedId(changed);
    transaction.commit();
    return rowId;
}

std::optional<std::int64_t> SetupStore::resolveVisibleOwner(std::int64_t viewerId,
                                                            const std::string &setupId)
{
    auto db = pool_.acquire();
    // False sorts before true, so the viewer's own setup comes last, and the lowest publication id
    // wins among the rest. If viewer 5 has publication 1, owner 8 has 4 and owner 9 has 6, the
    // answer is 8.
    auto query = db->prepare(std::string("SELECT s.owner_id FROM setups s JOIN publications p "
                                         "ON p.owner_id = s.owner_id AND p.setup_id = s.setup_id "
                                         "WHERE s.setup_id = ?2 AND ") +
                             visibleToViewer + " ORDER BY (s.owner_id = ?1), p.id LIMIT 1");
    query.bind(1, viewerId).bind(2, setupId);
    if (!query.step()) {
        return std::nullopt;
    }
    return query.integer(0);
}

} // namespace service
