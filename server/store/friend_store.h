// Friend relations. One relation per pair of users; its status is told from the side of
// whoever asks: 0 I asked, 3 they ask me, 1 friends, 2 declined or removed.
#pragma once

#include "db/connection_pool.h"
#include "support/clock.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace service {

struct FriendRelation {
    std::int64_t id = 0;
    std::int64_t otherUserId = 0;
    std::string otherUsername;
    int status = 0;
    std::int64_t lastChange = 0;
};

class FriendStore {
public:
    enum class RequestOutcome {
        Stored,
        Self,
        UnknownUser,
        AlreadyRequested,
        AlreadyAsked,
        AlreadyFriends
    };
    enum class ChangeOutcome {
        Changed,
        NotFound,
        NotAllowed,
        AlreadyFriends,
        AlreadyDeclined,
        BadStatus
    };

    struct RequestResult {
        RequestOutcome outcome;
        std::int64_t relationId = 0;
    };

    FriendStore(ConnectionPool &pool, const Clock &clock);

    std::vector<FriendRelation> list(std::int64_t userId);
    RequestResult request(std::int64_t userId, std::string_view otherName);
    // status 1 accepts (only the asked user, only an open request); status 2 declines an
    // open request or removes a friend (either side).
    ChangeOutcome change(std::int64_t userId, std::int64_t relationId, std::int64_t status);

private:
    ConnectionPool &pool_;
    const Clock &clock_;
};

} // namespace service
