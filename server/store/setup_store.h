// Published setups. A setup is keyed by its owner and the identifier its client chose;
// every lookup by identifier happens in the scope of the calling user.
#pragma once

#include "db/connection_pool.h"
#include "support/clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace service {

struct StoredSetup {
    std::string setupId;
    std::string name;
    std::string track;
    std::string car;
    std::string content;
    std::string borrowingPolicy;
    std::string username; // the owner
    std::int64_t rowId = 0;
    // The number of the row's last change, from one counter for all setups (0: a row not
    // changed since before that counter).
    std::int64_t revision = 0;
};

// Which setup, at which revision; with the row's owner, identifier and car, which the
// validators of the lists that hold it rest on besides the revision (a row's number can
// come back after the last row was removed).
struct SetupKey {
    std::int64_t rowId = 0;
    std::int64_t revision = 0;
    std::int64_t ownerId = 0;
    std::string setupId;
    std::string car;
    std::string ownerName; // only in the marketplace's keys
};

// What one user may keep published: a number of setups and their texts' bytes in all.
struct SetupQuota {
    std::int64_t maxSetups = 1000;
    std::int64_t maxBytes = 16LL * 1024 * 1024;
};

struct SetupFields {
    std::string setupId;
    std::string name;
    std::string track;
    std::string car;
    std::string content;
};

class SetupStore {
public:
    enum class SaveResult { Created, Updated, OverSetupQuota, OverByteQuota };
    struct Saved {
        SaveResult result;
        std::int64_t rowId = 0;
    };

    SetupStore(ConnectionPool &pool, const Clock &clock, SetupQuota quota = {});

    const SetupQuota &quota() const { return quota_; }
    // The bytes a setup counts against its owner's quota.
    static std::int64_t sizeOf(const SetupFields &setup);

    // Stores the setup as the owner's, or replaces the owner's setup of that identifier
    // (its borrowing policy stays). New setups start with the policy "nobody". A setup
    // that would take the owner past the quota is refused and nothing changes.
    Saved save(std::int64_t ownerId, const SetupFields &setup);
    // The removed setup's row, or nothing when the owner has no setup of that identifier.
    std::optional<std::int64_t> remove(std::int64_t ownerId, const std::string &setupId);
    // The owner's setups, with their rows and revisions.
    std::vector<StoredSetup> listOwn(std::int64_t ownerId);
    // The same setups as keys, in the same order.
    std::vector<SetupKey> listOwnKeys(std::int64_t ownerId);
    // Everything the viewer may borrow: their own setups, every "everyone" setup, and the
    // "friends" setups of accepted friends; as keys, in the marketplace's order.
    std::vector<SetupKey> listMarketKeys(std::int64_t viewerId);
    // One setup by its row, with its owner's name.
    std::optional<StoredSetup> fetch(std::int64_t rowId);
    std::optional<std::string> policy(std::int64_t ownerId, const std::string &setupId);
    // The changed setup's row, or nothing when the owner has no setup of that identifier.
    std::optional<std::int64_t> setPolicy(std::int64_t ownerId, const std::string &setupId,
                                          const std::string &policy);
    // The owner of the setup of that identifier that the viewer sees: another user's
    // setup before the viewer's own, and among those the one whose owner published that
    // identifier first (taking a setup offline and publishing it again keeps its place).
    std::optional<std::int64_t> resolveVisibleOwner(std::int64_t viewerId,
                                                    const std::string &setupId);

private:
    ConnectionPool &pool_;
    const Clock &clock_;
    const SetupQuota quota_;
};

} // namespace service
