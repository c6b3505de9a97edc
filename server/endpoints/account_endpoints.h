// login.php, createAccount.php, logout.php and getVersionInfo.php. Logins and new
// accounts are limited per client address.
#pragma once

#include "http/router.h"
#include "store/account_store.h"
#include "store/version_table.h"
#include "support/rate_limiter.h"

#include <string>
#include <vector>

namespace service {

struct AddressLimits {
    std::size_t loginsPerMinute = 30;
    std::size_t accountsPerHour = 10;
    // Proxies whose X-Forwarded-For names the client.
    std::vector<std::string> trustedProxies;
};

class AccountEndpoints {
public:
    AccountEndpoints(AccountStore &accounts, VersionTable &versions, const AddressLimits &limits);

    void registerOn(Router &router);

    // The stored form of a new user name, or nothing when the name is not allowed.
    static std::optional<std::string> normalizedNewUsername(std::string_view name);

private:
    void login(Call &call, httplib::Response &response);
    void createAccount(Call &call, httplib::Response &response);
    void logout(Call &call, httplib::Response &response);
    void versionInfo(Call &call, httplib::Response &response);

    AccountStore &accounts_;
    VersionTable &versions_;
    const std::vector<std::string> trustedProxies_;
    RateLimiter logins_;
    RateLimiter newAccounts_;
};

} // namespace service
