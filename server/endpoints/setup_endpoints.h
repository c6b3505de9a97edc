// The setup endpoints: getMySetups.php, getMarketSetups.php, getCarIcons.php,
// saveSetup.php, removeSetup.php, getSharinginfo.php and setSharinginfo.php.
#pragma once

#include <string>

#include "endpoints/market_listing.h"
#include "http/router.h"
#include "store/motec_store.h"
#include "store/setup_store.h"
#include "support/car_brands.h"

namespace service {

class SetupEndpoints {
public:
    SetupEndpoints(SetupStore &setups, MotecStore &motec, const CarBrands &brands);

    void registerOn(Router &router);

private:
    void mySetups(Call &call, httplib::Response &response);
    void marketSetups(Call &call, httplib::Response &response);
    void carIcon(Call &call, httplib::Response &response);
    void save(Call &call, httplib::Response &response);
    void remove(Call &call, httplib::Response &response);
    void sharingInfo(Call &call, httplib::Response &response);
    void setSharingInfo(Call &call, httplib::Response &response);

    SetupStore &setups_;
    MotecStore &motec_;
    const CarBrands &brands_;
    MarketListing listing_;
    // The kind of the own list's validator, which names the brand table: a list given as
    // changes builds only on one whose brands were the same.
    std::string ownKind_;
};

} // namespace service
