// login.php, createAccount.php and getVersionInfo.php.
#pragma once

#include "http/router.h"
#include "store/account_store.h"
#include "store/version_table.h"

namespace service {

class AccountEndpoints {
public:
    AccountEndpoints(AccountStore &accounts, VersionTable &versions);

    void registerOn(Router &router);

    // The stored form of a new user name, or nothing when the name is not allowed.
    static std::optional<std::string> normalizedNewUsername(std::string_view name);

private:
    void login(Call &call, httplib::Response &response);
    void createAccount(Call &call, httplib::Response &response);
    void versionInfo(Call &call, httplib::Response &response);

    AccountStore &accounts_;
    VersionTable &versions_;
};

} // namespace service
