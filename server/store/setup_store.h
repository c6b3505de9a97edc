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
    enum class SaveResult { Created, Updated };

    SetupStore(ConnectionPool &pool, const Clock &clock);

    // Stores the setup as the owner's, or replaces the owner's setup of that identifier
    // (its borrowing policy stays). New setups start with the policy "nobody".
    SaveResult save(std::int64_t ownerId, const SetupFields &setup);
    bool remove(std::int64_t ownerId, const std::string &setupId);
    std::vector<StoredSetup> listOwn(std::int64_t ownerId);
    // Everything the viewer may borrow: their own setups, every "everyone" setup, and the
    // "friends" setups of accepted friends.
    std::vector<StoredSetup> listMarket(std::int64_t viewerId);
    std::optional<std::string> policy(std::int64_t ownerId, const std::string &setupId);
    bool setPolicy(std::int64_t ownerId, const std::string &setupId, const std::string &policy);
    // The owner of the setup of that identifier that the viewer sees: another user's
    // setup before the viewer's own, and among those the one published first.
    std::optional<std::int64_t> resolveVisibleOwner(std::int64_t viewerId,
                                                    const std::string &setupId);

private:
    ConnectionPool &pool_;
    const Clock &clock_;
};

} // namespace service
