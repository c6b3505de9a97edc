// friends/getFriends.php, friends/request.php and friends/change.php.
#pragma once

#include "http/router.h"
#include "store/friend_store.h"

namespace service {

// The store is held by reference and the registered callbacks capture this object, so both must
// live as long as the router can call them.
class FriendEndpoints {
public:
    explicit FriendEndpoints(FriendStore &friends);

    void registerOn(Router &router);

private:
    void list(Call &call, httplib::Response &response);
    void request(Call &call, httplib::Response &response);
    void change(Call &call, httplib::Response &response);

    FriendStore &friends_;
};

} // namespace service
