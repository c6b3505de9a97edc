// The demo data: five users with the password "demo", friendships in every state seen
// from alice's side, published setups under every borrowing policy, and two MoTeC logs
// sent for alice's setups.
#pragma once

#include "store/account_store.h"
#include "store/friend_store.h"
#include "store/motec_store.h"
#include "store/setup_store.h"

namespace service {

class DemoSeed {
public:
    DemoSeed(AccountStore &accounts, SetupStore &setups, FriendStore &friends, MotecStore &motec);

    // Adds the demo data; false when the demo users exist already.
    bool run();

    static std::string md5Hex(const std::string &text);

private:
    AccountStore &accounts_;
    SetupStore &setups_;
    FriendStore &friends_;
    MotecStore &motec_;
};

} // namespace service
